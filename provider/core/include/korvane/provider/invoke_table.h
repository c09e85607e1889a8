// The invoke table: the record of every CSTA request the provider sent and is still waiting
// for, indexed directly by its invoke id (1 .. 32767; entry 0 is never handed out). It tells
// the receive path which operation a result belongs to and which TAPI request, line or phone
// waits for it, and it is the only place from which TAPI requests are completed.
//
// Every sender fills the entry of the invoke id its request builder returned, under the
// provider lock, right after the builder returned (fill_invokeIDtable). An entry ends with
// asyncCompletion (the TAPI request, if any, is completed) or reset_invokeIDtable (given up
// without completion).
//
// A TAPI request completes once. When asyncCompletion completes a request id, every other
// entry in use with that id keeps its place but loses the id (dwRequestID 0): when it ends
// it completes nothing. An entry of operation 232 (generate digits) holds the end-to-end id
// of TSPI_lineGenerateDigits in dwRequestID, not a request id: it is never completed towards
// TAPI and is left out of that rule.
//
// Thread rules: the table is read and written under the provider lock; the three functions
// take it themselves (it is recursive), so TAPI's completion callback runs with it held.
// Filling, finding and ending an entry take constant time; the completion rule looks only
// at the entries in use.
#pragma once

#include <array>
#include <cstdint>

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

using tapi::DWORD;
using tapi::LONG;

inline constexpr std::size_t kInvokeTableSize = 32768;
inline constexpr DWORD kMaxInvokeId = 32767;
// Values of dwFlag.
inline constexpr DWORD kLineRequest = 0;
inline constexpr DWORD kPhoneRequest = 1;

struct INVOKEID_ENTRY {
  DWORD bInUse = 0;
  LONG operation_value = 0;    // CSTA operation value of the request
  DWORD dwTickCount = 0;       // tick count when the request was sent
  DWORD dwRequestID = 0;       // TAPI request to complete; 0 = the provider's own request
  DWORD dwLinePhone = 5000;    // station slot; dwNumStations + switch for extended services
  DWORD RequestedFeature = 0;  // tells requests of one operation apart; values per sender
  DWORD dwFlag = kLineRequest;
};

// The table itself. Entries are read through operator[]; they change only through the
// members below, which keep the set of entries in use.
class InvokeIdTable {
 public:
  InvokeIdTable();
  InvokeIdTable(const InvokeIdTable&) = delete;
  InvokeIdTable& operator=(const InvokeIdTable&) = delete;

  // invokeId below kInvokeTableSize.
  const INVOKEID_ENTRY& operator[](DWORD invokeId) const { return entries_[invokeId]; }
  static bool IsValidId(DWORD invokeId) { return invokeId < kInvokeTableSize; }
  std::size_t InUseCount() const { return inUseCount_; }

  // Stores the entry as in use (whatever entry.bInUse says).
  void Put(DWORD invokeId, const INVOKEID_ENTRY& entry);
  // Makes the entry free: {0, 0, 0, 0, 5000, 0, 0}.
  void Free(DWORD invokeId);
  // Frees every entry.
  void Clear();
  // The request was handed to the link only now: its age counts from tickCount.
  void RestartTickCount(DWORD invokeId, DWORD tickCount);
  // Every other entry in use with this request id loses it (see the completion rule).
  void DropRequestIdFromOthers(DWORD invokeId, DWORD requestId);

 private:
  std::array<INVOKEID_ENTRY, kInvokeTableSize> entries_{};
  // The ids of the entries in use, densely, and for each id its place in that list plus one
  // (0 = not in use).
  std::array<std::uint16_t, kInvokeTableSize> inUse_{};
  std::array<std::uint16_t, kInvokeTableSize> placeOf_{};
  std::size_t inUseCount_ = 0;
};

// member of the core state (core_state.h): InvokeIDtable

// Fills the entry of invokeId as in use with the current tick count. An entry still in use
// is first ended as a failed request (LINEERR_OPERATIONFAILED, PHONEERR_OPERATIONFAILED for a
// phone request) with a trace, so a reused invoke id loses no request. An id above
// kMaxInvokeId is traced and ignored.
void fill_invokeIDtable(DWORD invokeId, LONG operation_value, DWORD dwRequestID, DWORD dwLinePhone,
                        DWORD RequestedFeature, DWORD dwFlag = kLineRequest);

// Frees one entry without completing anything; an id above kMaxInvokeId changes nothing.
void reset_invokeIDtable(DWORD invokeId);

// Completes the TAPI request of the entry with result (0 or a LINEERR_/PHONEERR_ code) and
// frees the entry. A free entry is left alone (a late or repeated completion does nothing);
// an entry without request id, or of operation 232, is freed without a callback. An id above
// kMaxInvokeId (also a negative one passed in) only traces
// "Xelt_3rd: ERROR, asyncCompletion, InvokeId out of range,42\n".
void asyncCompletion(DWORD invokeId, LONG result);

// The next invoke id, 1 .. 32767 cycling (never 0). An id whose invoke-table entry is still
// in use is passed over, so a request that never completed keeps its entry; only with every
// id in use is the plain next id taken.
// Takes the provider lock itself.
DWORD GetNextInvokeID();
// The counter back at its load-time state (the next id is 1).
void ResetInvokeIdCounterForTest();

}  // namespace korvane::provider
