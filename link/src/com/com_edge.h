// The edge of the link server's COM entry points (the class factory, the interface
// methods of Asn1Connection, the module's Dll* functions): whatever the code behind them
// throws ends there, as an HRESULT, and never reaches the caller.
#pragma once

#include <new>

#include "korvane/link/hresult.h"

namespace korvane::link {

// Returns call(), an HRESULT; std::bad_alloc becomes E_OUTOFMEMORY and any other
// exception E_FAIL.
template <class Call>
HRESULT CallAtComEdge(Call&& call) noexcept {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace korvane::link
