// What the configuration client does with an exception of the store: one text,
// "CConfigNotificationClient_TSP::<operation> catch(...): other than COM error", to the event
// log (error, category 21, id 1025) and to the trace; the operation gives its failure value.
#pragma once

#include <string_view>

namespace korvane::provider {

void ReportStoreFailure(std::string_view operation);

// The body's result, or `failure` after reporting what it threw.
template <typename Result, typename Body>
Result GuardedStoreCall(std::string_view operation, Result failure, Body&& body) {
  try {
    return body();
  } catch (...) {
    ReportStoreFailure(operation);
    return failure;
  }
}

}  // namespace korvane::provider
