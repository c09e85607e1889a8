// The invoke table: filling, ending and completing entries, and the rule that completes each
// TAPI request once.
#include "korvane/provider/invoke_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "korvane/gen/operations.h"
#include "korvane/provider/core_state.h"
#include "provider_core_fixture.h"

namespace korvane::provider {
namespace {

using Completion = std::pair<DWORD, LONG>;
using CompletionList = std::vector<Completion>;
// Given as the requested feature of the key presses that together make up one dial request.
constexpr DWORD kDialDigits = 0x20000;

class InvokeTableTest : public ProviderCoreTest {};

// Filling stores the caller's values and the current tick. Freeing the entry lowers the count and
// sends no completion, so a caller that drops a pending request this way must answer TAPI itself.
TEST_F(InvokeTableTest, AFilledEntryRecordsTheRequestAndTheSendTick) {
  clock_.SetSteadyMilliseconds(5000);
  fill_invokeIDtable(42, CSTA3V6::kMakeCall, 7, 3, 0x8000, kPhoneRequest);
  const INVOKEID_ENTRY& entry = Core().InvokeIDtable[42];
  EXPECT_EQ(entry.bInUse, 1u);
  EXPECT_EQ(entry.operation_value, CSTA3V6::kMakeCall);
  EXPECT_EQ(entry.dwTickCount, 5000u);
  EXPECT_EQ(entry.dwRequestID, 7u);
  EXPECT_EQ(entry.dwLinePhone, 3u);
  EXPECT_EQ(entry.RequestedFeature, 0x8000u);
  EXPECT_EQ(entry.dwFlag, kPhoneRequest);
  EXPECT_EQ(Core().InvokeIDtable.InUseCount(), 1u);

  reset_invokeIDtable(42);
  EXPECT_EQ(Core().InvokeIDtable[42].bInUse, 0u);
  // The reset replaces the device number 3 with 5000, the tick set above. An entry's dwLinePhone
  // therefore names a line or phone only while bInUse is set.
  EXPECT_EQ(Core().InvokeIDtable[42].dwLinePhone, 5000u);
  EXPECT_EQ(Core().InvokeIDtable.InUseCount(), 0u);
  EXPECT_TRUE(Completions().empty());
}

// The first completion frees the entry, so the later failure for the same invoke id finds no
// request and TAPI sees only the success.
TEST_F(InvokeTableTest, ARequestCompletesOnce) {
  fill_invokeIDtable(1, CSTA3V6::kMakeCall, 7, 0, 0);
  asyncCompletion(1, 0);
  asyncCompletion(1, tapi::LINEERR_OPERATIONFAILED);
  EXPECT_EQ(Completions(), (CompletionList{{7, 0}}));
  EXPECT_EQ(Core().InvokeIDtable[1].bInUse, 0u);
}

// A request id of 0 means that no TAPI request is waiting, and for kGenerateDigits the id field
// holds something other than a request id. Both entries are freed, but a completion with 55 would
// answer a request TAPI never made.
TEST_F(InvokeTableTest, TheProvidersOwnRequestsAndGeneratedDigitsEndSilently) {
  fill_invokeIDtable(1, CSTA3V6::kMakeCall, 0, 0, 0);
  fill_invokeIDtable(2, CSTA3V6::kGenerateDigits, 55, 0, 0);  // 55: an end-to-end id
  asyncCompletion(1, 0);
  asyncCompletion(2, 0);
  EXPECT_TRUE(Completions().empty());
  EXPECT_EQ(Core().InvokeIDtable.InUseCount(), 0u);
}

// Id 0 is a valid entry and 32768 is the first one past the table; -1 becomes the largest DWORD
// and fails the same upper check. The filled entry 0 shows that a bad id does not end some other
// request.
TEST_F(InvokeTableTest, IdsOutOfRangeOnlyTrace) {
  fill_invokeIDtable(0, CSTA3V6::kMakeCall, 7, 0, 0);
  for (DWORD id : {DWORD{32768}, static_cast<DWORD>(-1)}) asyncCompletion(id, 0);
  EXPECT_TRUE(Completions().empty());
  EXPECT_EQ(Core().InvokeIDtable.InUseCount(), 1u);
  const std::string line = "Xelt_3rd: ERROR, asyncCompletion, InvokeId out of range,42\n";
  EXPECT_EQ(traces_.Lines(), (std::vector<std::string>{line, line}));
}

TEST_F(InvokeTableTest, InvokesOfOneRequestCompleteItOnce) {
  // Three keys of one dial-digits request: two fail, the third answers later.
  fill_invokeIDtable(10, CSTA3V6::kButtonPress, 99, 2, kDialDigits);
  fill_invokeIDtable(11, CSTA3V6::kButtonPress, 99, 2, kDialDigits);
  fill_invokeIDtable(12, CSTA3V6::kButtonPress, 99, 2, kDialDigits);
  // The first result decides the request: it completes 99 as failed and clears that id from
  // entries 10 and 12. They stay in use for their own answers, but those end silently, so the
  // later success of 12 cannot complete 99 again.
  asyncCompletion(11, tapi::LINEERR_OPERATIONFAILED);
  asyncCompletion(10, tapi::LINEERR_OPERATIONFAILED);
  EXPECT_EQ(Core().InvokeIDtable[12].bInUse, 1u);
  asyncCompletion(12, 0);
  EXPECT_EQ(Completions(), (CompletionList{{99, tapi::LINEERR_OPERATIONFAILED}}));
  EXPECT_EQ(Core().InvokeIDtable.InUseCount(), 0u);
}

// Both entries hold 77, but only the second as a TAPI request. Clearing the id from other entries
// must pass over kGenerateDigits, or finishing the call would wipe an unrelated id that merely has
// the same number.
TEST_F(InvokeTableTest, AnEndToEndIdIsNoRequestIdOfTheRule) {
  fill_invokeIDtable(1, CSTA3V6::kGenerateDigits, 77, 0, 0);
  fill_invokeIDtable(2, CSTA3V6::kMakeCall, 77, 0, 0);
  asyncCompletion(2, 0);
  EXPECT_EQ(Core().InvokeIDtable[1].dwRequestID, 77u);  // still there for its LINE_GENERATE
  EXPECT_EQ(Completions(), (CompletionList{{77, 0}}));
}

// Overwriting a pending entry would leave its request without an answer, so the old one is failed
// first. The flag of the old entry selects the error: line request 7 gets 0x80000048 and phone
// request 8 gets 0x9000001C. Two entries filled twice count as two, and the new request 9 still
// completes normally.
TEST_F(InvokeTableTest, AReusedInvokeIdFailsTheRequestItReplaces) {
  fill_invokeIDtable(5, CSTA3V6::kMakeCall, 7, 0, 0);
  fill_invokeIDtable(6, 264, 8, 0, 0, kPhoneRequest);
  fill_invokeIDtable(5, CSTA3V6::kMakeCall, 9, 1, 0);
  fill_invokeIDtable(6, 264, 10, 1, 0, kPhoneRequest);
  EXPECT_EQ(Completions(), (CompletionList{{7, 0x80000048}, {8, static_cast<LONG>(0x9000001C)}}));
  EXPECT_NE(TraceText().find("fill_invokeIDtable, invokeID 5 still in use"), std::string::npos);
  EXPECT_EQ(Core().InvokeIDtable[5].dwRequestID, 9u);
  EXPECT_EQ(Core().InvokeIDtable.InUseCount(), 2u);
  asyncCompletion(5, 0);
  EXPECT_EQ(Completions().back(), (Completion{9, 0}));
}

// The set of entries in use behind the completion rule stays right through any order of
// fills, frees and completions.
TEST_F(InvokeTableTest, TheEntriesInUseFollowEveryChange) {
  // The fixed seed gives the same sequence on every run, so a step number in a failure can be
  // reproduced. With 64 entries and only 8 request ids, reused entries and shared requests occur
  // often.
  std::mt19937 random(29);
  std::set<DWORD> inUse;
  for (int step = 0; step < 20000; ++step) {
    const DWORD id = random() % 64;
    const DWORD requestId = 1 + random() % 8;
    switch (random() % 3) {
      case 0:
        // The id may already be in use. The set ignores the second insert, and the table's count
        // must not rise either.
        fill_invokeIDtable(id, CSTA3V6::kButtonPress, requestId, 0, 0);
        inUse.insert(id);
        break;
      case 1:
        // Freeing or completing an entry that is already free must leave the count alone, just as
        // erasing a missing id leaves the set alone.
        reset_invokeIDtable(id);
        inUse.erase(id);
        break;
      default:
        asyncCompletion(id, 0);
        inUse.erase(id);
        break;
    }
    ASSERT_EQ(Core().InvokeIDtable.InUseCount(), inUse.size()) << step;
  }
  // Completing one request leaves its id in no other entry.
  auto holder = std::find_if(inUse.begin(), inUse.end(),
                             [](DWORD id) { return Core().InvokeIDtable[id].dwRequestID != 0; });
  // Entries still in use may have lost their request id to an earlier completion of the same
  // request, so the search looks for one that still has an id.
  ASSERT_NE(holder, inUse.end());
  // The id has to be read before the completion, which frees this entry.
  const DWORD shared = Core().InvokeIDtable[*holder].dwRequestID;
  asyncCompletion(*holder, 0);
  for (DWORD id = 0; id < 64; ++id) {
    if (Core().InvokeIDtable[id].bInUse) {
      EXPECT_NE(Core().InvokeIDtable[id].dwRequestID, shared) << id;
    }
  }
}

}  // namespace
}  // namespace korvane::provider
