// The interface of the test in-process server built as a shared library.
#pragma once

#include "korvane/platform/unknown.h"

namespace korvane::platform::testserver {

// {6A1F3C2E-0B4D-4E8A-9F10-2C3D4E5F6071}
inline constexpr CLSID CLSID_TestCounter{
    0x6A1F3C2E, 0x0B4D, 0x4E8A, {0x9F, 0x10, 0x2C, 0x3D, 0x4E, 0x5F, 0x60, 0x71}};
// {6A1F3C2F-0B4D-4E8A-9F10-2C3D4E5F6071}
inline constexpr IID IID_ITestCounter{
    0x6A1F3C2F, 0x0B4D, 0x4E8A, {0x9F, 0x10, 0x2C, 0x3D, 0x4E, 0x5F, 0x60, 0x71}};

struct ITestCounter : IUnknown {
  virtual HRESULT Increment() = 0;
  virtual HRESULT Value(long* value) = 0;
  // Objects of the class alive in the library now.
  virtual long LiveObjects() = 0;

 protected:
  ~ITestCounter() = default;
};

}  // namespace korvane::platform::testserver
