/*
 * Works out the call state, mode and feature bits reported for one call slot. A table row for the
 * state supplies the base values, with separate feature columns for a line that has a consultation
 * call. Offered and connected calls then gain further bits from flags and the conference call kept
 * in the line.
 */
#include "korvane/provider_tsp/call_features.h"

#include <algorithm>
#include <iterator>

namespace korvane::provider {
namespace {

using namespace tapi;

// Where the reported mode comes from: always 0, the mode stored in the slot, or the row's
// fixedMode.
enum class Mode { kZero, kSlot, kFixed };

struct FeatureRow {
  DWORD state;
  Mode mode;
  DWORD fixedMode;
  DWORD features;
  DWORD features2;
  // While the line has a consultation call.
  DWORD consultFeatures;
  DWORD consultFeatures2;
};

// SETTREATMENT and SETCALLDATA go with every state.
constexpr DWORD kEvery = LINECALLFEATURE_SETTREATMENT | LINECALLFEATURE_SETCALLDATA;
constexpr DWORD kDrop = kEvery | LINECALLFEATURE_DROP;

// Each state has at most one row, matched by equality, so the order of rows is free. The
// consultation columns differ from the normal ones only for RINGBACK and CONNECTED; a connected
// call goes from 0xA2000A88 to 0xA6000AA8. A change meant for both cases has to be made in both
// columns.
constexpr FeatureRow kRows[] = {
    {LINECALLSTATE_OFFERING, Mode::kSlot, 0, kDrop, 0, kDrop, 0},
    {LINECALLSTATE_DIALTONE, Mode::kFixed, LINEDIALTONEMODE_UNAVAIL, 0xA00000C0, 0, 0xA00000C0, 0},
    {LINECALLSTATE_DIALING, Mode::kZero, 0, 0xA00000C0, 0, 0xA00000C0, 0},
    {LINECALLSTATE_RINGBACK, Mode::kZero, 0, kDrop, 0, 0xA40000A0, 0x40},
    {LINECALLSTATE_BUSY, Mode::kFixed, LINEBUSYMODE_UNAVAIL, kDrop, 0, kDrop, 0},
    {LINECALLSTATE_SPECIALINFO, Mode::kFixed, LINESPECIALINFO_UNAVAIL, kDrop, 0, kDrop, 0},
    {LINECALLSTATE_CONNECTED, Mode::kSlot, 0, 0xA2000A88, 0x2, 0xA6000AA8, 0xC2},
    {LINECALLSTATE_PROCEEDING, Mode::kZero, 0, kDrop, 0, kDrop, 0},
    {LINECALLSTATE_UNKNOWN, Mode::kZero, 0, kDrop, 0, kDrop, 0},
    {LINECALLSTATE_ONHOLD, Mode::kZero, 0, 0xA8000000, 0, 0xA8000000, 0},
    {LINECALLSTATE_CONFERENCED, Mode::kZero, 0, 0xA0040000, 0, 0xA0040000, 0},
    {LINECALLSTATE_ONHOLDPENDCONF, Mode::kZero, 0, 0xA4000002, 0, 0xA4000002, 0},
    {LINECALLSTATE_ONHOLDPENDTRANSFER, Mode::kZero, 0, 0xA4000020, 0xC0, 0xA4000020, 0xC0},
    {LINECALLSTATE_DISCONNECTED, Mode::kSlot, 0, kEvery, 0, kEvery, 0},
};

DWORD ModeOf(const FeatureRow& row, const LINE_STRUCTURE& line, DWORD iCall) {
  switch (row.mode) {
    case Mode::kSlot:
      return line.dwCallStateMode[iCall];
    case Mode::kFixed:
      return row.fixedMode;
    case Mode::kZero:
      break;
  }
  return 0;
}

}  // namespace

CallFeatures CallFeaturesOf(const LINE_STRUCTURE& line, DWORD iCall) {
  const DWORD state = line.dwCallState[iCall];
  // A free slot reports UNKNOWN with no features at all, whereas a used slot whose state really is
  // UNKNOWN gets kDrop from the table.
  if (state == kFreeCallSlot) return {LINECALLSTATE_UNKNOWN, 0, 0, 0};
  CallFeatures result{state, 0, kEvery, 0};
  const auto row = std::find_if(std::begin(kRows), std::end(kRows),
                                [state](const FeatureRow& r) { return r.state == state; });
  if (row == std::end(kRows)) return result;  // idle, accepted and anything else
  const bool consulting = line.ConsultCall != kNoCall;
  result.mode = ModeOf(*row, line, iCall);
  result.features = consulting ? row->consultFeatures : row->features;
  result.features2 = consulting ? row->consultFeatures2 : row->features2;
  if (state == LINECALLSTATE_OFFERING) {
    // Both flags are negative, so a set flag withholds its feature: a call with only
    // bEnteringDistributionOnUCD set can be answered and dropped but not redirected.
    if (!line.bEnteringDistributionOnUCD[iCall]) result.features |= LINECALLFEATURE_REDIRECT;
    if (!line.bAnswerNotPossible[iCall]) result.features |= LINECALLFEATURE_ANSWER;
  } else if (state == LINECALLSTATE_CONNECTED) {
    // Exactly one conference feature is added: starting a conference when the line has none,
    // preparing to add a party when this call is the conference, or joining when the conference is
    // another slot. With ConfCall 2, slot 2 gets PREPAREADDCONF and a connected slot 0 gets
    // ADDTOCONF.
    if (line.ConfCall == kNoCall) {
      result.features |= LINECALLFEATURE_SETUPCONF;
    } else if (line.ConfCall == static_cast<LONG>(iCall)) {
      result.features |= LINECALLFEATURE_PREPAREADDCONF;
    } else {
      result.features |= LINECALLFEATURE_ADDTOCONF;
    }
  }
  return result;
}

}  // namespace korvane::provider
