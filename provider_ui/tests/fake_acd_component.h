// A scripted ACD component for the ACD page's tests: the figures it reports, a failure of
// its creation or of one reader, and how many objects were created and are alive. The test
// reaches the script through KorvaneFakeAcd(), found with dlsym on its own handle of the
// library.
#pragma once

#include <cstdint>

#include "korvane/platform/hresult.h"

namespace korvane::testing {

struct FakeAcdScript {
  std::int32_t groups = 0;
  std::int32_t agents = 0;
  std::int32_t tapiEstablished = 1;
  platform::HRESULT createResult = platform::S_OK;
  platform::HRESULT agentsResult = platform::S_OK;
  int created = 0;
  int alive = 0;
};

}  // namespace korvane::testing

extern "C" korvane::testing::FakeAcdScript* KorvaneFakeAcd();
