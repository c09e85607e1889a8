// The host's answers to its local clients: the UI callback route and the
// client calls of the tapi32 stand-in. Runs on the loop thread.
#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <span>

#include "host_core.h"
#include "korvane/platform/bstr.h"
#include "korvane/tapi/host/names.h"

namespace korvane::tapi::host {
namespace {

using client::BodyReader;
using client::BodyWriter;
using client::FrameType;

// The span of API versions the host accepts; NegotiateApiVersion holds the client's range against
// both ends.
constexpr DWORD kLowestApiVersion = 0x00010003;
constexpr DWORD kHighestApiVersion = TAPI_CURRENT_VERSION;
// A reply body holds the result before the structure.
constexpr std::size_t kMaxStructure = client::kMaxFrameBody - sizeof(std::int32_t);

// A reply that carries only a result code. Failures take this form, so a client must read the
// result first and look for further fields only when it is 0.
client::Bytes Result(LONG result) { return BodyWriter().I32(result).Take(); }

// Expands one part name to its label and the offsets of its size and offset fields: ProviderInfo
// gives dwProviderInfoSize and dwProviderInfoOffset. The label is the part name as text.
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
  // With low 0x00010003 and a high above the host's own, best becomes the host's highest. An
  // inverted range fails by itself, because best never exceeds high and so lies below low.
  const DWORD best = std::min(high, kHighestApiVersion);
  if (best < low || best < kLowestApiVersion) return incompatible;
  *version = best;
  return 0;
}

using Core = TapiHost::Core;

// One client frame with what its handler works on.
struct ClientCall {
  Core& core;
  ClientSession& session;
  client::ByteSpan body;
  // Built from body by its default initializer, so body must stay declared above it. Serve sets
  // just the first three members and relies on this.
  BodyReader reader{body};
};

using FrameHandler = client::Bytes (*)(ClientCall& call);

// The TSPI version of a device the provider still has; nothing once removed.
template <typename Devices>
std::optional<DWORD> TspiVersionOf(const Core& core, const Devices& devices, DWORD device) {
  // The version is copied out under the lock, so callers can go on to the provider without holding
  // the mutex.
  std::lock_guard lock(core.mutex);
  auto found = devices.find(device);
  // Removal only flags a device and leaves its entry in the map, so finding the entry is not
  // enough.
  if (found == devices.end() || found->second.state.removed) return std::nullopt;
  return found->second.state.tspiVersion;
}

std::optional<DWORD> LineVersion(const Core& core, DWORD device) {
  return TspiVersionOf(core, core.lines, device);
}

std::optional<DWORD> PhoneVersion(const Core& core, DWORD device) {
  return TspiVersionOf(core, core.phones, device);
}

// A provider-filled structure the client asked for: its type and how it may go wrong.
struct StructureShape {
  std::string_view name;
  std::size_t fixedSize;
  std::span<const PartFields> parts;
  // Line and phone calls have different codes for a buffer that is too small, so the shape carries
  // the right one.
  LONG tooSmall;
};

constexpr StructureShape kDevCaps{"LINEDEVCAPS", sizeof(LINEDEVCAPS), kDevCapsParts,
                                  LINEERR_STRUCTURETOOSMALL};
constexpr StructureShape kAddressCaps{"LINEADDRESSCAPS", sizeof(LINEADDRESSCAPS), kAddressCapsParts,
                                      LINEERR_STRUCTURETOOSMALL};
constexpr StructureShape kPhoneVarString{"VARSTRING", sizeof(VARSTRING), kVarStringParts,
                                         PHONEERR_STRUCTURETOOSMALL};

// A structure of `total` bytes filled by the provider, checked before it is handed on.
client::Bytes ProviderStructure(Core& core, const StructureShape& shape, DWORD total,
                                const std::function<LONG(void*)>& fill) {
  // Both bounds come before the allocation. The lower one guarantees that storage[0] exists; the
  // upper one keeps the rounding below from overflowing and the reply within one frame.
  if (total < shape.fixedSize) return Result(shape.tooSmall);
  if (total > kMaxStructure) return Result(LINEERR_INVALPARAM);
  // DWORD elements give the buffer the alignment the structures need. The size rounds up: a total
  // of 10 bytes gives (10 + 3) / 4 = 3 elements, of which only the first 10 bytes are sent.
  std::vector<DWORD> storage((total + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
  // These structures begin with dwTotalSize, which tells the provider how much room it may fill.
  storage[0] = total;
  const LONG result = fill(storage.data());
  // When the provider fails, its code goes back alone and the buffer's contents are dropped
  // unchecked.
  if (result != 0) return Result(result);
  const client::ByteSpan bytes(reinterpret_cast<const std::uint8_t*>(storage.data()), total);
  // The size and offset fields are the provider's own, so they are checked before the client gets
  // to follow them. One fault is enough to withhold the whole structure; each is recorded, and the
  // client sees only a general failure.
  std::vector<std::string> faults = CheckVarStruct(shape.name, bytes, shape.fixedSize, shape.parts);
  if (!faults.empty()) {
    for (std::string& fault : faults) core.RecordFault(std::move(fault));
    return Result(LINEERR_OPERATIONFAILED);
  }
  return BodyWriter().I32(0).Append(bytes).Take();
}

client::Bytes ServeUiCallback(ClientCall& call) {
  // Decoding works on the whole body, so the call's reader is not used here.
  std::optional<client::UiCallbackRequest> request = client::DecodeUiCallback(call.body);
  if (!request) return Result(LINEERR_INVALPARAM);
  // The provider gets a null pointer with size 0 when there are no parameters. The mutex is not
  // held, so the provider may call back into the host.
  const LONG result = call.core.library.tspi.providerGenericDialogData(
      static_cast<DWORD_PTR>(request->objectId), request->objectType,
      request->params.empty() ? nullptr : request->params.data(),
      static_cast<DWORD>(request->params.size()));
  // Recorded whether or not the provider succeeded. The text holds the size of the parameters, not
  // their bytes.
  HostEvent event;
  event.name = "GENERIC_DIALOG_DATA";
  event.result = result;
  event.hasResult = true;
  event.text = "object=" + std::to_string(request->objectId) +
               " type=" + std::to_string(request->objectType) +
               " size=" + std::to_string(request->params.size());
  call.core.Record(std::move(event));
  return Result(result);
}

template <typename Devices>
client::Bytes DeviceCount(const Core& core, const Devices& devices) {
  // The count includes removed devices, since MarkRemovedLocked keeps their entries.
  std::lock_guard lock(core.mutex);
  return BodyWriter().I32(0).U32(static_cast<DWORD>(devices.size())).Take();
}

client::Bytes ServeLineInitialize(ClientCall& call) {
  return DeviceCount(call.core, call.core.lines);
}

client::Bytes ServePhoneInitialize(ClientCall& call) {
  return DeviceCount(call.core, call.core.phones);
}

// What differs between negotiating a line's version and a phone's.
struct DeviceNegotiation {
  // Plain function pointers let both tables be constexpr; the lambdas below convert to them
  // because they capture nothing.
  std::optional<DWORD> (*tspiVersion)(const Core& core, DWORD device);
  LONG badDevice;
  LONG incompatible;
  // The provider's extension ID for the device; left zero when it has none.
  void (*extensionId)(const ProviderLibrary& library, DWORD device, DWORD version,
                      LINEEXTENSIONID* extension);
};

constexpr DeviceNegotiation kLineNegotiation{
    &LineVersion, LINEERR_BADDEVICEID, LINEERR_INCOMPATIBLEAPIVERSION,
    [](const ProviderLibrary& library, DWORD device, DWORD version, LINEEXTENSIONID* extension) {
      // The provider need not export this function, so it is looked up before the call. Without it
      // the ID stays as the caller zeroed it.
      if (library.Has("TSPI_lineGetExtensionID")) {
        library.tspi.lineGetExtensionID(device, version, extension);
      }
    }};

constexpr DeviceNegotiation kPhoneNegotiation{
    &PhoneVersion, PHONEERR_BADDEVICEID, PHONEERR_INCOMPATIBLEAPIVERSION,
    [](const ProviderLibrary& library, DWORD device, DWORD version, LINEEXTENSIONID* extension) {
      if (library.Has("TSPI_phoneGetExtensionID")) {
        // PHONEEXTENSIONID has the same four DWORDs as LINEEXTENSIONID, so one structure serves
        // both kinds of device.
        library.tspi.phoneGetExtensionID(device, version,
                                         reinterpret_cast<LPPHONEEXTENSIONID>(extension));
      }
    }};

client::Bytes NegotiateDevice(ClientCall& call, const DeviceNegotiation& kind) {
  const DWORD device = call.reader.U32();
  const DWORD low = call.reader.U32();
  const DWORD high = call.reader.U32();
  // The reader is asked once, after the last read and before any of the values is used.
  if (!call.reader.ok()) return Result(LINEERR_INVALPARAM);
  const std::optional<DWORD> deviceVersion = kind.tspiVersion(call.core, device);
  if (!deviceVersion) return Result(kind.badDevice);
  DWORD version = 0;
  if (LONG result = NegotiateApiVersion(low, high, &version, kind.incompatible); result != 0) {
    return Result(result);
  }
  LINEEXTENSIONID extension{};
  // Two versions are in play: the client is told the API version agreed just above, while the
  // provider is asked with the TSPI version agreed when the device was added.
  kind.extensionId(call.core.library, device, *deviceVersion, &extension);
  return BodyWriter()
      .I32(0)
      .U32(version)
      .U32(extension.dwExtensionID0)
      .U32(extension.dwExtensionID1)
      .U32(extension.dwExtensionID2)
      .U32(extension.dwExtensionID3)
      .Take();
}

client::Bytes ServeLineNegotiateApiVersion(ClientCall& call) {
  return NegotiateDevice(call, kLineNegotiation);
}

client::Bytes ServePhoneNegotiateApiVersion(ClientCall& call) {
  return NegotiateDevice(call, kPhoneNegotiation);
}

client::Bytes ServeLineGetDevCaps(ClientCall& call) {
  const DWORD device = call.reader.U32();
  call.reader.U32();  // the client's API version; the provider gets the device's TSPI version
  // The extension version passes through to the provider unchanged.
  const DWORD ext = call.reader.U32();
  const DWORD total = call.reader.U32();
  if (!call.reader.ok()) return Result(LINEERR_INVALPARAM);
  const std::optional<DWORD> version = LineVersion(call.core, device);
  if (!version) return Result(LINEERR_BADDEVICEID);
  // Capturing by reference is fine here: ProviderStructure runs the function before it returns and
  // does not keep it.
  return ProviderStructure(call.core, kDevCaps, total, [&](void* buffer) {
    return call.core.library.tspi.lineGetDevCaps(device, *version, ext,
                                                 static_cast<LPLINEDEVCAPS>(buffer));
  });
}

client::Bytes ServeLineGetAddressCaps(ClientCall& call) {
  const DWORD device = call.reader.U32();
  const DWORD address = call.reader.U32();
  call.reader.U32();  // the client's API version, as for the device's caps
  const DWORD ext = call.reader.U32();
  const DWORD total = call.reader.U32();
  if (!call.reader.ok()) return Result(LINEERR_INVALPARAM);
  const std::optional<DWORD> version = LineVersion(call.core, device);
  if (!version) return Result(LINEERR_BADDEVICEID);
  // The address is not checked by the host; judging it is left to the provider.
  return ProviderStructure(call.core, kAddressCaps, total, [&](void* buffer) {
    return call.core.library.tspi.lineGetAddressCaps(device, address, *version, ext,
                                                     static_cast<LPLINEADDRESSCAPS>(buffer));
  });
}

client::Bytes ServePhoneOpen(ClientCall& call) {
  const DWORD device = call.reader.U32();
  if (!call.reader.ok()) return Result(PHONEERR_INVALPARAM);
  const LONG result = call.core.OpenPhone(device, true);
  if (result != 0) return Result(result);
  // One entry per successful open, duplicates included, to match the client count in the core.
  // Opening phone 3 twice leaves {3, 3}, and each close takes away one of them.
  call.session.openPhones.push_back(device);
  // The handle a client gets is the device number itself, which is why later calls can use it as a
  // key into phones.
  return BodyWriter().I32(0).U32(device).Take();
}

// Handles are plain device numbers and easy to name without opening, so a session may use only
// those it opened itself.
bool HoldsPhone(const ClientSession& session, DWORD handle) {
  return std::find(session.openPhones.begin(), session.openPhones.end(), handle) !=
         session.openPhones.end();
}

client::Bytes ServePhoneGetId(ClientCall& call) {
  const DWORD handle = call.reader.U32();
  const DWORD total = call.reader.U32();
  // The class name has no length field: it is whatever follows the two numbers, to the end of the
  // body.
  const client::ByteSpan deviceClass = call.reader.Rest();
  if (!call.reader.ok()) return Result(PHONEERR_INVALPARAM);
  if (!HoldsPhone(call.session, handle)) return Result(PHONEERR_INVALPHONEHANDLE);
  HDRVPHONE hdPhone = nullptr;
  {
    // The lock covers only the copy of the handle and is gone before the provider is called.
    std::lock_guard lock(call.core.mutex);
    hdPhone = call.core.phones[handle].hdPhone;
  }
  // The provider takes a wide string. The copy also supplies the terminating null, which the bytes
  // in the frame need not have.
  const std::u16string className = platform::AnsiToUtf16(
      std::string_view(reinterpret_cast<const char*>(deviceClass.data()), deviceClass.size()));
  return ProviderStructure(call.core, kPhoneVarString, total, [&](void* buffer) {
    return call.core.library.tspi.phoneGetID(hdPhone, static_cast<LPVARSTRING>(buffer),
                                             className.c_str(), nullptr);
  });
}

client::Bytes ServePhoneClose(ClientCall& call) {
  const DWORD handle = call.reader.U32();
  auto held = std::find(call.session.openPhones.begin(), call.session.openPhones.end(), handle);
  if (!call.reader.ok() || held == call.session.openPhones.end()) {
    return Result(PHONEERR_INVALPHONEHANDLE);
  }
  // Taken off the list before the close, so EndSession cannot close the same open again. Only one
  // entry goes, even if the session holds the phone several times.
  call.session.openPhones.erase(held);
  // The result is 0 without a provider call while the host or another open still holds the phone.
  return Result(call.core.ClosePhone(handle, true));
}

struct FrameRoute {
  FrameType type;
  FrameHandler handler;
};

// Every frame a client may send, with the handler that answers it; any other
// type is answered LINEERR_OPERATIONUNAVAIL.
constexpr FrameRoute kFrameRoutes[] = {
    {FrameType::UiCallback, &ServeUiCallback},
    {FrameType::LineInitialize, &ServeLineInitialize},
    {FrameType::LineNegotiateApiVersion, &ServeLineNegotiateApiVersion},
    {FrameType::LineGetDevCaps, &ServeLineGetDevCaps},
    {FrameType::LineGetAddressCaps, &ServeLineGetAddressCaps},
    {FrameType::PhoneInitialize, &ServePhoneInitialize},
    {FrameType::PhoneNegotiateApiVersion, &ServePhoneNegotiateApiVersion},
    {FrameType::PhoneOpen, &ServePhoneOpen},
    {FrameType::PhoneGetId, &ServePhoneGetId},
    {FrameType::PhoneClose, &ServePhoneClose},
};

}  // namespace

client::Bytes TapiHost::Core::Serve(const client::Frame& frame, ClientSession& session) {
  // At most one row is expected per type, as the search stops at the first match.
  const auto* route = std::find_if(std::begin(kFrameRoutes), std::end(kFrameRoutes),
                                   [&](const FrameRoute& row) { return row.type == frame.type; });
  if (route == std::end(kFrameRoutes)) return Result(LINEERR_OPERATIONUNAVAIL);
  ClientCall call{*this, session, frame.body};
  return route->handler(call);
}

// Gives back the phones a session still holds when it ends, one ClosePhone for each open. During
// shutdown it does nothing and leaves the list as it is.
void TapiHost::Core::EndSession(ClientSession& session) {
  {
    // The lock must be released before the loop, because ClosePhone takes the same mutex.
    std::lock_guard lock(mutex);
    if (shuttingDown) return;
  }
  for (DWORD phone : session.openPhones) ClosePhone(phone, true);
  session.openPhones.clear();
}

}  // namespace korvane::tapi::host
