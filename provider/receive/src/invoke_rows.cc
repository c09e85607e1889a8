// The ROSE invokes a switch sends, by operation; any other is dropped.
#include "korvane/provider_receive/link_status_handlers.h"
#include "korvane/provider_receive/receive_tables.h"

namespace korvane::provider {
namespace {

constexpr OperationRow kInvokeRows[] = {
    {51, &C3_OnROSE_invoke_Escape},
    {110, nullptr},  // startDataPath
    {111, nullptr},  // stopDataPath
    {112, nullptr},  // sendData
    {211, &C3_OnROSE_invoke_systemStatus},
    {361, nullptr},  // cDRReport
};

}  // namespace

std::span<const OperationRow> InvokeRows() { return kInvokeRows; }

}  // namespace korvane::provider
