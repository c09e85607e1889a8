// The results of the provider's own invokes, by operation; a result of an operation without
// a row is reported (2010).
#include "korvane/provider_receive/receive_tables.h"

namespace korvane::provider {
namespace {

constexpr OperationRow kResultRows[] = {
    {18, nullptr},   // parkCall
    {215, nullptr},  // callBack
};

}  // namespace

std::span<const OperationRow> ResultRows() { return kResultRows; }

}  // namespace korvane::provider
