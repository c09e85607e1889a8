// The HRESULT type and the generic codes as the link server uses them (the platform's).
#pragma once

#include "korvane/platform/hresult.h"

namespace korvane::link {

using platform::HRESULT;

using platform::E_FAIL;
using platform::E_INVALIDARG;
using platform::E_NOINTERFACE;
using platform::E_NOTIMPL;
using platform::E_OUTOFMEMORY;
using platform::E_POINTER;
using platform::S_FALSE;
using platform::S_OK;

}  // namespace korvane::link
