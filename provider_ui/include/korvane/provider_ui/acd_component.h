// The outside ACD service's component as this user interface reaches it: its class and
// its interface, a dual interface whose three property readers the ACD page calls. The
// four IDispatch entries come first so that the readers sit at the component's own table
// positions; nothing here calls them, nor the two writers between the readers.
#pragma once

#include <cstdint>

#include "korvane/platform/unknown.h"

namespace korvane::provider_ui {

// {6CABCB30-E5D5-11D3-8985-00600868B611}
inline constexpr platform::CLSID CLSID_AcdInfo{
    0x6CABCB30, 0xE5D5, 0x11D3, {0x89, 0x85, 0x00, 0x60, 0x08, 0x68, 0xB6, 0x11}};
// {6CABCB2F-E5D5-11D3-8985-00600868B611}
inline constexpr platform::IID IID_IAcdInfo{
    0x6CABCB2F, 0xE5D5, 0x11D3, {0x89, 0x85, 0x00, 0x60, 0x08, 0x68, 0xB6, 0x11}};

struct IAcdInfo : platform::IUnknown {
  // IDispatch
  virtual platform::HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
  virtual platform::HRESULT GetTypeInfo(std::uint32_t index, std::uint32_t locale,
                                        void** typeInfo) = 0;
  virtual platform::HRESULT GetIDsOfNames(const platform::IID& iid, const char16_t** names,
                                          std::uint32_t count, std::uint32_t locale,
                                          std::int32_t* ids) = 0;
  virtual platform::HRESULT Invoke(std::int32_t member, const platform::IID& iid,
                                   std::uint32_t locale, std::uint16_t flags, void* parameters,
                                   void* result, void* exception, std::uint32_t* argError) = 0;
  // The properties.
  virtual platform::HRESULT GetAcdGroupCount(std::int32_t* count) = 0;
  virtual platform::HRESULT PutAcdGroupCount(std::int32_t count) = 0;
  virtual platform::HRESULT GetAgentCount(std::int32_t* count) = 0;
  virtual platform::HRESULT PutAgentCount(std::int32_t count) = 0;
  virtual platform::HRESULT GetTapiEstablished(std::int32_t* established) = 0;

 protected:
  ~IAcdInfo() = default;
};

}  // namespace korvane::provider_ui
