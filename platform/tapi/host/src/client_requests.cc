// The host's answers to its local clients: the UI callback route and the
// client calls of the tapi32 stand-in. Runs on the loop thread.
#include <algorithm>

#include "host_core.h"
#include "korvane/platform/bstr.h"
#include "korvane/tapi/host/names.h"

namespace korvane::tapi::host {
namespace {

using client::BodyReader;
using client::BodyWriter;
using client::FrameType;

constexpr DWORD kLowestApiVersion = 0x00010003;
constexpr DWORD kHighestApiVersion = TAPI_CURRENT_VERSION;
// A reply body holds the result before the structure.
constexpr std::size_t kMaxStructure = client::kMaxFrameBody - sizeof(std::int32_t);

client::Bytes Result(LONG result) { return BodyWriter().I32(result).Take(); }

#define KORVANE_PART_FIELDS(type, name) \
  PartFields { #name, offsetof(type, dw##name##Size), offsetof(type, dw##name##Offset) }

constexpr PartFields kDevCapsParts[] = {
    KORVANE_PART_FIELDS(LINEDEVCAPS, ProviderInfo),  KORVANE_PART_FIELDS(LINEDEVCAPS, SwitchInfo),
    KORVANE_PART_FIELDS(LINEDEVCAPS, LineName),      KORVANE_PART_FIELDS(LINEDEVCAPS, TerminalCaps),
    KORVANE_PART_FIELDS(LINEDEVCAPS, TerminalText),  KORVANE_PART_FIELDS(LINEDEVCAPS, DevSpecific),
    KORVANE_PART_FIELDS(LINEDEVCAPS, DeviceClasses),
};
constexpr PartFields kAddressCapsParts[] = {
    KORVANE_PART_FIELDS(LINEADDRESSCAPS, Address),
    KORVANE_PART_FIELDS(LINEADDRESSCAPS, DevSpecific),
    KORVANE_PART_FIELDS(LINEADDRESSCAPS, CompletionMsgText),
    KORVANE_PART_FIELDS(LINEADDRESSCAPS, CallTreatmentList),
    KORVANE_PART_FIELDS(LINEADDRESSCAPS, DeviceClasses),
};
constexpr PartFields kVarStringParts[] = {KORVANE_PART_FIELDS(VARSTRING, String)};
#undef KORVANE_PART_FIELDS

// The version both sides speak: the highest the client asks that the host knows.
LONG NegotiateApiVersion(DWORD low, DWORD high, DWORD* version, LONG incompatible) {
  const DWORD best = std::min(high, kHighestApiVersion);
  if (best < low || best < kLowestApiVersion) return incompatible;
  *version = best;
  return 0;
}

}  // namespace

client::Bytes TapiHost::Core::Serve(const client::Frame& frame, ClientSession& session) {
  BodyReader reader(frame.body);
  const TspiTable& tspi = library.tspi;

  // A provider-filled structure of `fixedSize` at least, checked before it is handed on.
  auto structure = [&](std::string_view name, DWORD total, std::size_t fixedSize,
                       std::span<const PartFields> parts, LONG tooSmall,
                       const std::function<LONG(void*)>& fill) {
    if (total < fixedSize) return Result(tooSmall);
    if (total > kMaxStructure) return Result(LINEERR_INVALPARAM);
    std::vector<DWORD> storage((total + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
    storage[0] = total;
    const LONG result = fill(storage.data());
    if (result != 0) return Result(result);
    const client::ByteSpan bytes(reinterpret_cast<const std::uint8_t*>(storage.data()), total);
    std::vector<std::string> faults = CheckVarStruct(name, bytes, fixedSize, parts);
    if (!faults.empty()) {
      for (std::string& fault : faults) RecordFault(std::move(fault));
      return Result(LINEERR_OPERATIONFAILED);
    }
    return BodyWriter().I32(0).Append(bytes).Take();
  };
  auto lineVersion = [&](DWORD device, DWORD* version) {
    std::lock_guard lock(mutex);
    auto line = lines.find(device);
    if (line == lines.end() || line->second.state.removed) return false;
    *version = line->second.state.tspiVersion;
    return true;
  };
  auto phoneVersion = [&](DWORD device, DWORD* version) {
    std::lock_guard lock(mutex);
    auto phone = phones.find(device);
    if (phone == phones.end() || phone->second.state.removed) return false;
    *version = phone->second.state.tspiVersion;
    return true;
  };

  switch (frame.type) {
    case FrameType::UiCallback: {
      std::optional<client::UiCallbackRequest> request = client::DecodeUiCallback(frame.body);
      if (!request) return Result(LINEERR_INVALPARAM);
      const LONG result = tspi.providerGenericDialogData(
          static_cast<DWORD_PTR>(request->objectId), request->objectType,
          request->params.empty() ? nullptr : request->params.data(),
          static_cast<DWORD>(request->params.size()));
      HostEvent event;
      event.name = "GENERIC_DIALOG_DATA";
      event.result = result;
      event.hasResult = true;
      event.text = "object=" + std::to_string(request->objectId) +
                   " type=" + std::to_string(request->objectType) +
                   " size=" + std::to_string(request->params.size());
      Record(std::move(event));
      return Result(result);
    }
    case FrameType::LineInitialize:
    case FrameType::PhoneInitialize: {
      std::lock_guard lock(mutex);
      const bool isLine = frame.type == FrameType::LineInitialize;
      return BodyWriter()
          .I32(0)
          .U32(static_cast<DWORD>(isLine ? lines.size() : phones.size()))
          .Take();
    }
    case FrameType::LineNegotiateApiVersion:
    case FrameType::PhoneNegotiateApiVersion: {
      const bool isLine = frame.type == FrameType::LineNegotiateApiVersion;
      const DWORD device = reader.U32();
      const DWORD low = reader.U32();
      const DWORD high = reader.U32();
      if (!reader.ok()) return Result(LINEERR_INVALPARAM);
      DWORD deviceVersion = 0;
      if (!(isLine ? lineVersion(device, &deviceVersion) : phoneVersion(device, &deviceVersion))) {
        return Result(isLine ? LINEERR_BADDEVICEID : PHONEERR_BADDEVICEID);
      }
      DWORD version = 0;
      const LONG incompatible =
          isLine ? LINEERR_INCOMPATIBLEAPIVERSION : PHONEERR_INCOMPATIBLEAPIVERSION;
      if (LONG result = NegotiateApiVersion(low, high, &version, incompatible); result != 0) {
        return Result(result);
      }
      LINEEXTENSIONID extension{};
      if (isLine && library.Has("TSPI_lineGetExtensionID")) {
        tspi.lineGetExtensionID(device, deviceVersion, &extension);
      } else if (!isLine && library.Has("TSPI_phoneGetExtensionID")) {
        tspi.phoneGetExtensionID(device, deviceVersion,
                                 reinterpret_cast<LPPHONEEXTENSIONID>(&extension));
      }
      return BodyWriter()
          .I32(0)
          .U32(version)
          .U32(extension.dwExtensionID0)
          .U32(extension.dwExtensionID1)
          .U32(extension.dwExtensionID2)
          .U32(extension.dwExtensionID3)
          .Take();
    }
    case FrameType::LineGetDevCaps: {
      const DWORD device = reader.U32();
      reader.U32();  // the client's API version; the provider gets the device's TSPI version
      const DWORD ext = reader.U32();
      const DWORD total = reader.U32();
      DWORD version = 0;
      if (!reader.ok()) return Result(LINEERR_INVALPARAM);
      if (!lineVersion(device, &version)) return Result(LINEERR_BADDEVICEID);
      return structure("LINEDEVCAPS", total, sizeof(LINEDEVCAPS), kDevCapsParts,
                       LINEERR_STRUCTURETOOSMALL, [&](void* buffer) {
                         return tspi.lineGetDevCaps(device, version, ext,
                                                    static_cast<LPLINEDEVCAPS>(buffer));
                       });
    }
    case FrameType::LineGetAddressCaps: {
      const DWORD device = reader.U32();
      const DWORD address = reader.U32();
      reader.U32();
      const DWORD ext = reader.U32();
      const DWORD total = reader.U32();
      DWORD version = 0;
      if (!reader.ok()) return Result(LINEERR_INVALPARAM);
      if (!lineVersion(device, &version)) return Result(LINEERR_BADDEVICEID);
      return structure("LINEADDRESSCAPS", total, sizeof(LINEADDRESSCAPS), kAddressCapsParts,
                       LINEERR_STRUCTURETOOSMALL, [&](void* buffer) {
                         return tspi.lineGetAddressCaps(device, address, version, ext,
                                                        static_cast<LPLINEADDRESSCAPS>(buffer));
                       });
    }
    case FrameType::PhoneOpen: {
      const DWORD device = reader.U32();
      if (!reader.ok()) return Result(PHONEERR_INVALPARAM);
      const LONG result = OpenPhone(device, true);
      if (result != 0) return Result(result);
      session.openPhones.push_back(device);
      return BodyWriter().I32(0).U32(device).Take();
    }
    case FrameType::PhoneGetId: {
      const DWORD handle = reader.U32();
      const DWORD total = reader.U32();
      const client::ByteSpan deviceClass = reader.Rest();
      if (!reader.ok()) return Result(PHONEERR_INVALPARAM);
      auto held = std::find(session.openPhones.begin(), session.openPhones.end(), handle);
      if (held == session.openPhones.end()) return Result(PHONEERR_INVALPHONEHANDLE);
      HDRVPHONE hdPhone = nullptr;
      {
        std::lock_guard lock(mutex);
        hdPhone = phones[handle].hdPhone;
      }
      const std::u16string className = platform::AnsiToUtf16(
          std::string_view(reinterpret_cast<const char*>(deviceClass.data()), deviceClass.size()));
      return structure("VARSTRING", total, sizeof(VARSTRING), kVarStringParts,
                       PHONEERR_STRUCTURETOOSMALL, [&](void* buffer) {
                         return tspi.phoneGetID(hdPhone, static_cast<LPVARSTRING>(buffer),
                                                className.c_str(), nullptr);
                       });
    }
    case FrameType::PhoneClose: {
      const DWORD handle = reader.U32();
      auto held = std::find(session.openPhones.begin(), session.openPhones.end(), handle);
      if (!reader.ok() || held == session.openPhones.end()) {
        return Result(PHONEERR_INVALPHONEHANDLE);
      }
      session.openPhones.erase(held);
      return Result(ClosePhone(handle, true));
    }
  }
  return Result(LINEERR_OPERATIONUNAVAIL);
}

void TapiHost::Core::EndSession(ClientSession& session) {
  {
    std::lock_guard lock(mutex);
    if (shuttingDown) return;
  }
  for (DWORD phone : session.openPhones) ClosePhone(phone, true);
  session.openPhones.clear();
}

}  // namespace korvane::tapi::host
