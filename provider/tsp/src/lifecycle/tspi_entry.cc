/*
 * Serialises the TSPI entry points with a scope object that holds one shared lock from
 * construction to destruction and traces entry and exit, while TspiError traces a failed step and
 * hands its result back, so callers can log and return in one expression.
 */
#include "korvane/provider_tsp/tspi_entry.h"

#include <string>

#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider/provider_lock.h"

namespace korvane::provider {

TspiEntry::TspiEntry(std::string_view function) : function_(function) {
  if (DebugOutputOn()) TspOutputDebugString("Xelt_3rd: > " + std::string(function) + "\n");
  Core().CRITICALSECTIONFORALLTSPIAPI.lock();
  TspOutputDebugString("Xelt_3rd: > CRITICALSECTIONFORALLTSPIAPI\n");
}

TspiEntry::~TspiEntry() {
  // Written before the unlock, so the exit text precedes the next caller's lock text.
  if (DebugOutputOn()) TspOutputDebugString("Xelt_3rd: < " + std::string(function_) + "\n");
  Core().CRITICALSECTIONFORALLTSPIAPI.unlock();
}

tapi::LONG TspiError(std::string_view function, int step, tapi::LONG result) {
  if (DebugOutputOn()) {
    TspOutputDebugString("Xelt_3rd: ERROR," + std::string(function) + "," + std::to_string(step) +
                         "\n");
  }
  return result;
}

}  // namespace korvane::provider
