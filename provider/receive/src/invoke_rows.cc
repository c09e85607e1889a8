// The ROSE invokes a switch sends, by operation; any other is dropped.
#include "korvane/gen/operations.h"
#include "korvane/provider_receive/link_status_handlers.h"
#include "korvane/provider_receive/receive_tables.h"

namespace korvane::provider {
namespace {

constexpr OperationRow kInvokeRows[] = {
    {CSTA3V6::kEscape, &C3_OnROSE_invoke_Escape},
    {CSTA3V6::kStartDataPath, nullptr},
    {CSTA3V6::kStopDataPath, nullptr},
    {CSTA3V6::kSendData, nullptr},
    {CSTA3V6::kSystemStatus, &C3_OnROSE_invoke_systemStatus},
    {CSTA3V6::kCDRReport, nullptr},
};

}  // namespace

std::span<const OperationRow> InvokeRows() { return kInvokeRows; }

}  // namespace korvane::provider
