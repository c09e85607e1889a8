/*
 * Keeps the pending requests by invoke id, from the id's allocation to the completion towards
 * TAPI. GetNextInvokeID picks an id, fill_invokeIDtable stores the request under it, and
 * asyncCompletion or reset_invokeIDtable ends it, with or without a completion. These functions
 * hold the provider lock around the table, whose own methods neither lock nor check the id's
 * range. A dense list of the ids in use spares a walk over the whole table.
 */
#include "korvane/provider/invoke_table.h"

#include <mutex>

#include "korvane/gen/operations.h"
#include "korvane/platform/clock.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/safe_format.h"

namespace korvane::provider {

// Out of line, so that the table is made at load time instead of being stored in the binary.
InvokeIdTable::InvokeIdTable() = default;

void InvokeIdTable::Put(DWORD invokeId, const INVOKEID_ENTRY& entry) {
  entries_[invokeId] = entry;
  entries_[invokeId].bInUse = 1;
  // placeOf_ holds the place plus one, so 0 can mean not in use: the first id stored, say 7, gets
  // place 0 and placeOf_[7] = 1. An id stored again keeps its place.
  if (placeOf_[invokeId] != 0) return;
  inUse_[inUseCount_++] = static_cast<std::uint16_t>(invokeId);
  placeOf_[invokeId] = static_cast<std::uint16_t>(inUseCount_);
}

void InvokeIdTable::Free(DWORD invokeId) {
  entries_[invokeId] = INVOKEID_ENTRY{};
  if (placeOf_[invokeId] == 0) return;
  // The last id in use takes the freed place.
  const std::uint16_t place = placeOf_[invokeId] - 1;
  // With 7, 9, 4 in use, freeing 7 moves 4 to the front: 4, 9. If the freed id is itself the last,
  // it is written back to its own place, so placeOf_[invokeId] must be zeroed after this.
  const std::uint16_t last = inUse_[--inUseCount_];
  inUse_[place] = last;
  placeOf_[last] = static_cast<std::uint16_t>(place + 1);
  placeOf_[invokeId] = 0;
}

void InvokeIdTable::Clear() {
  entries_.fill(INVOKEID_ENTRY{});
  placeOf_.fill(0);
  // The old ids in inUse_ may stay, as nothing beyond the count is read.
  inUseCount_ = 0;
}

void InvokeIdTable::RestartTickCount(DWORD invokeId, DWORD tickCount) {
  if (entries_[invokeId].bInUse) entries_[invokeId].dwTickCount = tickCount;
}

void InvokeIdTable::DropRequestIdFromOthers(DWORD invokeId, DWORD requestId) {
  for (std::size_t i = 0; i < inUseCount_; ++i) {
    INVOKEID_ENTRY& other = entries_[inUse_[i]];
    if (inUse_[i] != invokeId && other.dwRequestID == requestId &&
        other.operation_value != CSTA3V6::kGenerateDigits) {
      other.dwRequestID = 0;
    }
  }
}

namespace {

// Ends an entry in use: its TAPI request, if it has one, completes with result, and no other
// entry completes that request again.
void CompleteAndFree(DWORD invokeId, LONG result) {
  // A copy, not a reference, because Free wipes the entry while its request id is still needed.
  const INVOKEID_ENTRY entry = Core().InvokeIDtable[invokeId];
  // Freed before the completion procedure runs, so a call back into the provider finds the id no
  // longer in use.
  Core().InvokeIDtable.Free(invokeId);
  // The request id of a kGenerateDigits entry is not completed here, and DropRequestIdFromOthers
  // leaves such entries alone too.
  if (entry.dwRequestID == 0 || entry.operation_value == CSTA3V6::kGenerateDigits) return;
  Core().InvokeIDtable.DropRequestIdFromOthers(invokeId, entry.dwRequestID);
  if (Core().lpfnCompletionProc != nullptr) Core().lpfnCompletionProc(entry.dwRequestID, result);
}

void TraceReplacedEntry(DWORD invokeId, const INVOKEID_ENTRY& old, LONG result) {
  char trace[kFormatBufferSize];
  wsprintf_PS(trace,
              "\n\nXelt_3rd: WARNING, fill_invokeIDtable, invokeID %lu still in use: "
              "operation_value = %ld, dwRequestID = %08lxH, dwLinePhone = %lu, "
              "RequestedFeature = %08lxH, completed with %08lxH\n\n",
              invokeId, old.operation_value, old.dwRequestID, old.dwLinePhone, old.RequestedFeature,
              result);
  TspOutputDebugString(trace);
}

}  // namespace

void fill_invokeIDtable(DWORD invokeId, LONG operation_value, DWORD dwRequestID, DWORD dwLinePhone,
                        DWORD RequestedFeature, DWORD dwFlag) {
  // Put indexes its arrays unchecked, so the range is enforced here.
  if (invokeId > kMaxInvokeId) {
    TspOutputDebugString("Xelt_3rd: ERROR, fill_invokeIDtable, InvokeId out of range,42\n");
    return;
  }
  std::lock_guard lock(Core().CRITICALSECTIONFORALLTSPIAPI);
  if (const INVOKEID_ENTRY& old = Core().InvokeIDtable[invokeId]; old.bInUse) {
    const LONG failed = old.dwFlag == kPhoneRequest ? tapi::PHONEERR_OPERATIONFAILED
                                                    : tapi::LINEERR_OPERATIONFAILED;
    // The trace must come first: old refers into the table, and CompleteAndFree clears that entry.
    TraceReplacedEntry(invokeId, old, failed);
    CompleteAndFree(invokeId, failed);
  }
  Core().InvokeIDtable.Put(invokeId, INVOKEID_ENTRY{.bInUse = 1,
                                                    .operation_value = operation_value,
                                                    .dwTickCount = platform::TickCount(),
                                                    .dwRequestID = dwRequestID,
                                                    .dwLinePhone = dwLinePhone,
                                                    .RequestedFeature = RequestedFeature,
                                                    .dwFlag = dwFlag});
}

void reset_invokeIDtable(DWORD invokeId) {
  std::lock_guard lock(Core().CRITICALSECTIONFORALLTSPIAPI);
  if (invokeId <= kMaxInvokeId) Core().InvokeIDtable.Free(invokeId);
}

void asyncCompletion(DWORD invokeId, LONG result) {
  std::unique_lock lock(Core().CRITICALSECTIONFORALLTSPIAPI);
  if (invokeId > kMaxInvokeId) {
    // The lock is released before the trace, which needs no table access.
    lock.unlock();
    TspOutputDebugString("Xelt_3rd: ERROR, asyncCompletion, InvokeId out of range,42\n");
    return;
  }
  // A second answer for an id that has already ended finds no entry in use and is ignored.
  if (Core().InvokeIDtable[invokeId].bInUse) CompleteAndFree(invokeId, result);
}

namespace {

// The id handed out last; read and changed only under the provider lock.
DWORD invokeIdCounter = 0;

DWORD StepInvokeId(DWORD id) {
  ++id;
  // Ids run from 1 to kMaxInvokeId and then start at 1 again; 0 is not handed out.
  return id == 0 || id > kMaxInvokeId ? 1 : id;
}

}  // namespace

DWORD GetNextInvokeID() {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  // With the counter at 5, id 6 in use and 7 free, the result is 7 and the next search starts at
  // 8.
  const DWORD plainNext = StepInvokeId(invokeIdCounter);
  DWORD id = plainNext;
  // A pending request keeps its entry: its id is not handed out again while in use.
  for (DWORD tried = 0; tried < kMaxInvokeId && Core().InvokeIDtable[id].bInUse; ++tried) {
    id = StepInvokeId(id);
  }
  // When every id is in use the plain successor is given out after all; fill_invokeIDtable then
  // ends the older request with a failure.
  if (Core().InvokeIDtable[id].bInUse) id = plainNext;
  invokeIdCounter = id;
  return id;
}

void ResetInvokeIdCounterForTest() {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  invokeIdCounter = 0;
}

}  // namespace korvane::provider
