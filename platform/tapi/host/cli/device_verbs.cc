// The verbs of the devices' capabilities, ids, icons, configuration and extension versions,
// the media detection and line status settings, the call settings, the phone's getters and
// data, and the provider's own functions. A verb that names a device of either kind takes
// "line N" or "phone N" (deviceid also "call N").
#include <cstddef>
#include <optional>

#include "korvane/tapi/host/var_struct.h"
#include "verb_support.h"

namespace korvane::tapi::host {
namespace {

// The classes ClassOf falls back on when a command names none.
constexpr char16_t kLineClass[] = u"tapi/line";
constexpr char16_t kPhoneClass[] = u"tapi/phone";
// What the host reads of a provider's answer at most, as QueryVarStruct does.
constexpr DWORD kMaxAnswerSize = DWORD{1} << 20;

// Decides which provider function a verb calls and which handle lookup goes with it. kCall comes
// only from DeviceOf with `call` set, which deviceid alone does.
enum class Kind { kLine, kPhone, kCall };

// The parsed form of a "line N" style argument pair. The id goes to the host and the provider,
// while the name goes unchanged into the answer line and keeps the number as it was typed.
struct Device {
  Kind kind;
  DWORD id;
  std::string name;  // "line=N", "phone=N", "call=N"
};

// words[1] names the kind and words[2] the number; `call` allows "call N".
std::optional<Device> DeviceOf(const Words& w, bool call = false) {
  // at() throws when there is no third word, so w[1] below is in range once this line has passed.
  // An unknown kind and a bad number both end as an empty optional, which the verbs report as
  // BADNUMBER.
  std::optional<DWORD> id = NumberArgument(w.at(2));
  if (!id) return std::nullopt;
  const std::string& kind = w[1];
  if (kind == "line") return Device{Kind::kLine, *id, "line=" + w[2]};
  if (kind == "phone") return Device{Kind::kPhone, *id, "phone=" + w[2]};
  if (kind == "call" && call) return Device{Kind::kCall, *id, "call=" + w[2]};
  return std::nullopt;
}

// The device class of words[at], or the kind's own when there is none.
std::u16string ClassOf(const Words& w, std::size_t at, Kind kind) {
  // For "icon phone 2" the list has three words, so at = 3 is past the end and the phone's own
  // class is used. "icon phone 2 tapi/phone" has a fourth word, and that one is taken.
  if (w.size() > at) return Wide(w[at]);
  return kind == Kind::kPhone ? kPhoneClass : kLineClass;
}

std::string QuotedWide(ByteSpan part) { return "\"" + WideText(part) + "\""; }

// ---- Both kinds of device ----

// deviceid line|phone|call N CLASS
std::string DeviceId(VerbContext& c, const Words& w) {
  std::optional<Device> d = DeviceOf(w, true);
  if (!d) return "BADNUMBER";
  const std::u16string deviceClass = Wide(w[3]);
  auto& tspi = c.host.tspi();
  VARSTRING fixed{};
  Bytes bytes;
  // The string lies behind the fixed part of the structure, so the answer is read from the whole
  // buffer in bytes; fixed is only there for Query to fill.
  const std::string error = Query<VARSTRING>(
      c,
      [&](VARSTRING* out) {
        // lineGetID serves both calls and lines: the select constant tells the provider which
        // handle to look at, and the other one is passed as null. The line case leaves the switch
        // so that the lambda ends in a return on every path.
        switch (d->kind) {
          case Kind::kPhone:
            return tspi.phoneGetID(c.host.PhoneHandle(d->id), out, deviceClass.c_str(), nullptr);
          case Kind::kCall:
            return tspi.lineGetID(nullptr, 0, c.host.CallHandle(d->id), LINECALLSELECT_CALL, out,
                                  deviceClass.c_str(), nullptr);
          case Kind::kLine:
            break;
        }
        return tspi.lineGetID(c.host.LineHandle(d->id), 0, nullptr, LINECALLSELECT_LINE, out,
                              deviceClass.c_str(), nullptr);
      },
      &fixed, &bytes);
  if (!error.empty()) return error;
  c.print("DEVICEID " + d->name + " class=" + w[3] + " id=" + ReadVarString(bytes).Text());
  return "";
}

// icon line|phone N [CLASS]
std::string Icon(VerbContext& c, const Words& w) {
  std::optional<Device> d = DeviceOf(w);
  if (!d) return "BADNUMBER";
  const std::u16string deviceClass = ClassOf(w, 3, d->kind);
  // Starts as null, so a provider that succeeds without setting an icon shows up as a zero value
  // in the answer.
  HICON icon = nullptr;
  const LONG result = d->kind == Kind::kPhone
                          ? c.host.tspi().phoneGetIcon(d->id, deviceClass.c_str(), &icon)
                          : c.host.tspi().lineGetIcon(d->id, deviceClass.c_str(), &icon);
  if (result != 0) return Failed(result);
  // The handle is printed as a number only to show whether and which icon came back. The cast
  // keeps its low 32 bits.
  c.print("ICON " + d->name +
          " icon=" + Hex(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(icon))));
  return "";
}

// extensionid line|phone N
std::string ExtensionId(VerbContext& c, const Words& w) {
  std::optional<Device> d = DeviceOf(w);
  if (!d) return "BADNUMBER";
  // The two structures are different types with the same four numbers. Copying them here lets one
  // print statement serve lines and phones.
  DWORD id[4] = {};
  LONG result = 0;
  if (d->kind == Kind::kPhone) {
    PHONEEXTENSIONID out{};
    result = c.host.tspi().phoneGetExtensionID(d->id, c.host.PhoneVersion(d->id), &out);
    id[0] = out.dwExtensionID0, id[1] = out.dwExtensionID1;
    id[2] = out.dwExtensionID2, id[3] = out.dwExtensionID3;
  } else {
    LINEEXTENSIONID out{};
    // Asked by device id, not by handle, and with the interface version the host holds for that
    // device. The phone branch does the same with PhoneVersion.
    result = c.host.tspi().lineGetExtensionID(d->id, c.host.LineVersion(d->id), &out);
    id[0] = out.dwExtensionID0, id[1] = out.dwExtensionID1;
    id[2] = out.dwExtensionID2, id[3] = out.dwExtensionID3;
  }
  if (result != 0) return Failed(result);
  c.print("EXTENSIONID " + d->name + " id=" + Hex(id[0]) + "," + Hex(id[1]) + "," + Hex(id[2]) +
          "," + Hex(id[3]));
  return "";
}

// negotiateextversion line|phone N LOW HIGH
std::string ExtVersion(VerbContext& c, const Words& w) {
  std::optional<Device> d = DeviceOf(w);
  // w[3] and w[4] are read without a bounds check, so this verb needs four words after its name,
  // which is the count its table entry gives.
  std::optional<DWORD> low = NumberArgument(w[3]);
  std::optional<DWORD> high = NumberArgument(w[4]);
  if (!d || !low || !high) return "BADNUMBER";
  // Receives the version the provider picked from the range LOW to HIGH. It is printed only on
  // success, so the starting zero is not mistaken for an answer.
  DWORD version = 0;
  const LONG result = d->kind == Kind::kPhone
                          ? c.host.tspi().phoneNegotiateExtVersion(
                                d->id, c.host.PhoneVersion(d->id), *low, *high, &version)
                          : c.host.tspi().lineNegotiateExtVersion(d->id, c.host.LineVersion(d->id),
                                                                  *low, *high, &version);
  if (result != 0) return Failed(result);
  c.print("EXTVERSION " + d->name + " version=" + Hex(version));
  return "";
}

// extversion LINE VERSION, phoneextversion PHONE VERSION: the extension version an open
// device works with (0: none); the line's device-specific requests need the station's.
std::string SelectLineExtVersion(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  // Numbers turns the words after the verb into n, so n[0] is word 1 and n[1] is word 2. A verb
  // that asks for two numbers may use no index above 1.
  if (!Numbers(w, 2, &n)) return "BADNUMBER";
  // Nothing is printed here: the returned text is the whole outcome. The setters below that call
  // the provider directly follow the same pattern.
  return Failed(c.host.tspi().lineSelectExtVersion(c.host.LineHandle(n[0]), n[1]));
}

std::string SelectPhoneExtVersion(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 2, &n)) return "BADNUMBER";
  return Failed(c.host.tspi().phoneSelectExtVersion(c.host.PhoneHandle(n[0]), n[1]));
}

// configdialog line|phone N [CLASS]: the provider's own dialog (the host has no window);
// what the function returned.
std::string ConfigDialog(VerbContext& c, const Words& w) {
  std::optional<Device> d = DeviceOf(w);
  if (!d) return "BADNUMBER";
  const std::u16string deviceClass = ClassOf(w, 3, d->kind);
  const LONG result = d->kind == Kind::kPhone
                          ? c.host.tspi().phoneConfigDialog(d->id, nullptr, deviceClass.c_str())
                          : c.host.tspi().lineConfigDialog(d->id, nullptr, deviceClass.c_str());
  // Any result but 0 leaves here as an error, so the line below is printed only for a dialog
  // function that succeeded.
  if (result != 0) return Failed(result);
  c.print("CONFIGDIALOG " + d->name + " result=" + ResultName(result));
  return "";
}

// ---- Lines ----

std::string AddressCaps(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  // Taken once before the query, so that the provider is asked with the same version however often
  // the lambda runs.
  const DWORD version = c.host.LineVersion(n[0]);
  LINEADDRESSCAPS caps{};
  Bytes bytes;
  const std::string error = Query<LINEADDRESSCAPS>(
      c,
      [&](LINEADDRESSCAPS* out) {
        // The second argument is the address id and the fourth the extension version. Both are
        // fixed at 0, so the verb shows the line's first address, without any extension.
        return c.host.tspi().lineGetAddressCaps(n[0], 0, version, 0, out);
      },
      &caps, &bytes);
  if (!error.empty()) return error;
  // The plain numbers come from caps, but the address text lies in the variable part behind it.
  // Part is given the places of the size and offset fields and finds the text in the whole buffer
  // by them.
  VarStructReader reader("LINEADDRESSCAPS", bytes, sizeof(LINEADDRESSCAPS));
  const ByteSpan address = reader.Part("address", offsetof(LINEADDRESSCAPS, dwAddressSize),
                                       offsetof(LINEADDRESSCAPS, dwAddressOffset));
  c.print("ADDRESSCAPS line=" + w[1] + " address=" + QuotedWide(address) +
          " calls=" + std::to_string(caps.dwMaxNumActiveCalls) +
          " features=" + Hex(caps.dwAddressFeatures) + " callfeatures=" + Hex(caps.dwCallFeatures));
  return "";
}

// addressid LINE ADDRESS: the address id of a dialable address.
std::string AddressId(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  const std::u16string address = Wide(w[2]);
  DWORD id = 0;
  // The last argument is a size in bytes and includes the terminating null. The address "100" has
  // 3 characters of 2 bytes each, so (3 + 1) * 2 = 8 is passed.
  const LONG result =
      c.host.tspi().lineGetAddressID(c.host.LineHandle(n[0]), &id, LINEADDRESSMODE_DIALABLEADDR,
                                     address.c_str(), static_cast<DWORD>((address.size() + 1) * 2));
  if (result != 0) return Failed(result);
  c.print("ADDRESSID line=" + w[1] + " address=" + std::to_string(id));
  return "";
}

std::string AddressCount(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  DWORD count = 0;
  // Address ids count up from 0, so a count of 2 stands for the addresses 0 and 1.
  const LONG result = c.host.tspi().lineGetNumAddressIDs(c.host.LineHandle(n[0]), &count);
  if (result != 0) return Failed(result);
  c.print("ADDRESSCOUNT line=" + w[1] + " count=" + std::to_string(count));
  return "";
}

// devconfig LINE [CLASS]
std::string DevConfig(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  const std::u16string deviceClass = ClassOf(w, 2, Kind::kLine);
  // Written against a plain buffer because this verb calls QueryVarStruct itself. It has to look
  // at the structure after a refusal, where the other verbs go through Query and just return the
  // error. Both attempts below share it.
  auto fill = [&](void* buffer) {
    return c.host.tspi().lineGetDevConfig(n[0], static_cast<LPVARSTRING>(buffer),
                                          deviceClass.c_str());
  };
  Bytes bytes;
  // The first attempt offers the bare structure with no room for a string. That is enough to learn
  // the size.
  LONG result = c.host.QueryVarStruct(sizeof(VARSTRING), fill, &bytes);
  // The provider refuses a buffer too small for the whole configuration, with the size
  // it needs in dwNeededSize: once more with that.
  const VarStringView refused = ReadVarString(bytes);
  // A second attempt is made only for a refusal that names a useful size: more than the buffer
  // already had and no more than kMaxAnswerSize, 1048576 bytes. VARSTRING itself takes 24 bytes,
  // so a configuration of 100 bytes right behind it needs 124 and is asked for again with that.
  // Otherwise the first result stands and is reported below.
  if (result == LINEERR_STRUCTURETOOSMALL && refused.neededSize > sizeof(VARSTRING) &&
      refused.neededSize <= kMaxAnswerSize) {
    result = c.host.QueryVarStruct(refused.neededSize, fill, &bytes);
  }
  if (result != 0) return Failed(result);
  // Read afresh, because the second attempt writes to bytes again and the earlier view describes
  // the refused answer.
  const VarStringView config = ReadVarString(bytes);
  c.print("DEVCONFIG line=" + w[1] + " size=" + std::to_string(config.string.size()) +
          " config=" + HexText(config.string));
  return "";
}

// setdevconfig LINE HEXBYTES [CLASS]
std::string SetDevConfig(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  // Bytes that do not parse are reported like a bad number, before the provider is called. The
  // line keeps the configuration it had.
  std::optional<std::vector<unsigned char>> config = HexBytes(w[2]);
  if (!config) return "BADNUMBER";
  const std::u16string deviceClass = ClassOf(w, 3, Kind::kLine);
  return Failed(c.host.tspi().lineSetDevConfig(
      n[0], config->data(), static_cast<DWORD>(config->size()), deviceClass.c_str()));
}

// configdialogedit LINE [CLASS]: the dialog on an empty configuration; what it returns.
std::string ConfigDialogEdit(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  const std::u16string deviceClass = ClassOf(w, 2, Kind::kLine);
  VARSTRING fixed{};
  Bytes bytes;
  const std::string error = Query<VARSTRING>(
      c,
      [&](VARSTRING* out) {
        // The null pointer and the 0 are the incoming configuration and its size. The edited one
        // comes back through out, and the answer below uses the same DEVCONFIG word as devconfig
        // but gives no size.
        return c.host.tspi().lineConfigDialogEdit(n[0], nullptr, deviceClass.c_str(), nullptr, 0,
                                                  out);
      },
      &fixed, &bytes);
  if (!error.empty()) return error;
  c.print("DEVCONFIG line=" + w[1] + " config=" + HexText(ReadVarString(bytes).string));
  return "";
}

// conditionalmedia LINE MEDIAMODES: whether the line could detect them on a call.
std::string ConditionalMedia(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 2, &n)) return "BADNUMBER";
  // The provider judges the media modes against the parameters of a call to come. All fields are
  // zero except the size, which tells the provider how much of the structure is there, and the
  // modes, which match the ones passed as an argument.
  LINECALLPARAMS params{};
  params.dwTotalSize = sizeof params;
  params.dwMediaMode = n[1];
  return Failed(
      c.host.tspi().lineConditionalMediaDetection(c.host.LineHandle(n[0]), n[1], &params));
}

std::string DefaultMedia(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 2, &n)) return "BADNUMBER";
  return Failed(c.host.tspi().lineSetDefaultMediaDetection(c.host.LineHandle(n[0]), n[1]));
}

// setlinestatus LINE STATUS on|off (LINEDEVSTATUSFLAGS_, e.g. 2 for the message waiting lamp)
std::string SetLineStatus(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 2, &n)) return "BADNUMBER";
  // The numbers are checked first, so a bad number gives BADNUMBER whatever the last word is. The
  // comparison is exact: "ON" is refused with BADCOMMAND, not taken as off.
  if (w[3] != "on" && w[3] != "off") return "BADCOMMAND";
  const HDRVLINE hdLine = c.host.LineHandle(n[0]);
  const DWORD on = w[3] == "on" ? 1 : 0;
  // The provider gets a request id and answers for it later, so success here means that the
  // request was begun, not that the status has changed. The lambda captures locals by reference
  // and must therefore run before Async returns. The other verbs that use Async depend on the
  // same.
  return Started(c, c.host.Async("lineSetLineDevStatus", [&](DRV_REQUESTID id) {
    return c.host.tspi().lineSetLineDevStatus(id, hdLine, n[1], on);
  }));
}

// devfeature LINE FEATURE [HEXBYTES]: the feature's parameters as bytes, none when left out.
std::string DevSpecificFeature(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 2, &n)) return "BADNUMBER";
  std::optional<std::vector<unsigned char>> bytes = HexBytes(w.size() > 3 ? w[3] : "");
  if (!bytes) return "BADNUMBER";
  const HDRVLINE hdLine = c.host.LineHandle(n[0]);
  return Started(c, c.host.Async("lineDevSpecificFeature", [&](DRV_REQUESTID id) {
    return c.host.tspi().lineDevSpecificFeature(id, hdLine, n[1],
                                                bytes->empty() ? nullptr : bytes->data(),
                                                static_cast<DWORD>(bytes->size()));
  }));
}

// ---- Calls ----

std::string CallAddressId(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  DWORD id = 0;
  const LONG result = c.host.tspi().lineGetCallAddressID(c.host.CallHandle(n[0]), &id);
  if (result != 0) return Failed(result);
  c.print("CALLADDRESSID call=" + w[1] + " address=" + std::to_string(id));
  return "";
}

std::string AppSpecific(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 2, &n)) return "BADNUMBER";
  // Set by a direct call with no request id, so the result is known at once, unlike calldata and
  // treatment below.
  return Failed(c.host.tspi().lineSetAppSpecific(c.host.CallHandle(n[0]), n[1]));
}

// calldata CALL HEXBYTES
std::string CallData(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  // Parsed before the call handle is looked up, so malformed bytes start no request. The vector
  // belongs to this function and lives until Started has returned.
  std::optional<std::vector<unsigned char>> data = HexBytes(w[2]);
  if (!data) return "BADNUMBER";
  const HDRVCALL hdCall = c.host.CallHandle(n[0]);
  return Started(c, c.host.Async("lineSetCallData", [&](DRV_REQUESTID id) {
    return c.host.tspi().lineSetCallData(id, hdCall, data->data(),
                                         static_cast<DWORD>(data->size()));
  }));
}

// treatment CALL TREATMENT (LINECALLTREATMENT_: 1 silence, 2 ringback, 3 busy, 4 music)
std::string Treatment(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 2, &n)) return "BADNUMBER";
  // Looked up outside the lambda, so only the provider call itself runs under the request.
  const HDRVCALL hdCall = c.host.CallHandle(n[0]);
  return Started(c, c.host.Async("lineSetCallTreatment", [&](DRV_REQUESTID id) {
    return c.host.tspi().lineSetCallTreatment(id, hdCall, n[1]);
  }));
}

// ---- Phones ----

std::string PhoneCaps(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  const DWORD version = c.host.PhoneVersion(n[0]);
  PHONECAPS caps{};
  Bytes bytes;
  const std::string error = Query<PHONECAPS>(
      c, [&](PHONECAPS* out) { return c.host.tspi().phoneGetDevCaps(n[0], version, 0, out); },
      &caps, &bytes);
  if (!error.empty()) return error;
  // As with the address capabilities, the numbers are taken from caps and the name from the buffer
  // behind it. The display is printed as rows by columns: 2 rows of 16 characters give "2x16".
  VarStructReader reader("PHONECAPS", bytes, sizeof(PHONECAPS));
  const ByteSpan name = reader.Part("phone name", offsetof(PHONECAPS, dwPhoneNameSize),
                                    offsetof(PHONECAPS, dwPhoneNameOffset));
  c.print("PHONECAPS phone=" + w[1] + " name=" + QuotedWide(name) + " hookswitch=" +
          Hex(caps.dwHookSwitchDevs) + " display=" + std::to_string(caps.dwDisplayNumRows) + "x" +
          std::to_string(caps.dwDisplayNumColumns) +
          " buttons=" + std::to_string(caps.dwNumButtonLamps));
  return "";
}

std::string GetDisplay(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  const HDRVPHONE hdPhone = c.host.PhoneHandle(n[0]);
  VARSTRING fixed{};
  Bytes bytes;
  const std::string error = Query<VARSTRING>(
      c, [&](VARSTRING* out) { return c.host.tspi().phoneGetDisplay(hdPhone, out); }, &fixed,
      &bytes);
  if (!error.empty()) return error;
  // The display's contents come back as a VARSTRING, so the text is read from the whole buffer, in
  // the way deviceid reads its id.
  c.print("PHONEDISPLAY phone=" + w[1] + " text=\"" + ReadVarString(bytes).Text() + "\"");
  return "";
}

// getgain PHONE DEVICE, getvolume PHONE DEVICE
template <LONG (*TspiTable::*Getter)(HDRVPHONE, DWORD, LPDWORD)>
std::string PhoneLevel(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 2, &n)) return "BADNUMBER";
  DWORD level = 0;
  // Getter names a function pointer inside the provider's table. It is fixed at compile time by
  // the template argument, so gain and volume share this code and differ only in the entry called.
  const LONG result = (c.host.tspi().*Getter)(c.host.PhoneHandle(n[0]), n[1], &level);
  if (result != 0) return Failed(result);
  // The answer's words come from the verb's own name: "getgain" without its first three letters is
  // "gain". The names in the table must keep that form, and anything other than "gain" is printed
  // as VOLUME, so a third getter would need its own case here.
  const std::string what = w[0].substr(3);  // "gain" or "volume"
  c.print("PHONE" + std::string(what == "gain" ? "GAIN" : "VOLUME") + " phone=" + w[1] +
          " device=" + Hex(n[1]) + " " + what + "=" + Hex(level));
  return "";
}

std::string GetHookSwitch(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  // A mask with one bit for each hookswitch device that is off the hook. Zero means that all of
  // them are on the hook.
  DWORD devices = 0;
  const LONG result = c.host.tspi().phoneGetHookSwitch(c.host.PhoneHandle(n[0]), &devices);
  if (result != 0) return Failed(result);
  c.print("PHONEHOOKSWITCH phone=" + w[1] + " offhook=" + Hex(devices));
  return "";
}

// getphonedata PHONE DATAID SIZE
std::string GetPhoneData(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 3, &n)) return "BADNUMBER";
  // Checked before the buffer is allocated, since the size comes straight from the command and
  // could ask for gigabytes. 4096 is still accepted and 4097 is not.
  if (n[2] > 4096) return "BADNUMBER";
  // Filled with zeros. The function reports no length, so all SIZE bytes are printed, and those
  // the provider did not write appear as zeros.
  std::vector<std::uint8_t> data(n[2]);
  const LONG result = c.host.tspi().phoneGetData(c.host.PhoneHandle(n[0]), n[1], data.data(), n[2]);
  if (result != 0) return Failed(result);
  c.print("PHONEDATA phone=" + w[1] + " id=" + w[2] + " data=" + HexText(data));
  return "";
}

// setphonedata PHONE DATAID HEXBYTES
std::string SetPhoneData(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  // Only the phone and the data id are numbers. The third argument is a byte string and is parsed
  // on its own from w[3].
  if (!Numbers(w, 2, &n)) return "BADNUMBER";
  std::optional<std::vector<unsigned char>> data = HexBytes(w[3]);
  if (!data) return "BADNUMBER";
  const HDRVPHONE hdPhone = c.host.PhoneHandle(n[0]);
  return Started(c, c.host.Async("phoneSetData", [&](DRV_REQUESTID id) {
    return c.host.tspi().phoneSetData(id, hdPhone, n[1], data->data(),
                                      static_cast<DWORD>(data->size()));
  }));
}

// phonedevspecific PHONE HEXBYTES
std::string PhoneDevSpecific(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  // The contents are passed on as they are: their meaning is a matter between the caller and the
  // provider, and only the hex form is checked here.
  std::optional<std::vector<unsigned char>> bytes = HexBytes(w[2]);
  if (!bytes) return "BADNUMBER";
  const HDRVPHONE hdPhone = c.host.PhoneHandle(n[0]);
  return Started(c, c.host.Async("phoneDevSpecific", [&](DRV_REQUESTID id) {
    return c.host.tspi().phoneDevSpecific(id, hdPhone, bytes->data(),
                                          static_cast<DWORD>(bytes->size()));
  }));
}

// ---- The provider ----

// provider install|remove|config: the provider's own functions, without its UI library.
std::string Provider(VerbContext& c, const Words& w) {
  // The id is the host's own record of the provider, not an argument, so these three functions
  // cannot be aimed at another one. An unknown word falls through to BADCOMMAND without any call.
  const DWORD id = c.host.PermanentProviderId();
  const auto& tspi = c.host.tspi();
  if (w[1] == "install") return Failed(tspi.providerInstall(nullptr, id));
  if (w[1] == "remove") return Failed(tspi.providerRemove(nullptr, id));
  if (w[1] == "config") return Failed(tspi.providerConfig(nullptr, id));
  return "BADCOMMAND";
}

// dialogdata line|phone|provider N HEXBYTES: what a UI library sends for the object.
std::string DialogData(VerbContext& c, const Words& w) {
  std::optional<DWORD> object = NumberArgument(w[2]);
  std::optional<std::vector<unsigned char>> data = HexBytes(w[3]);
  if (!object || !data) return "BADNUMBER";
  // Zero stands for "no match", which works because none of the three object constants is 0.
  // DeviceOf does not fit here, since it knows no provider. The number and the bytes are checked
  // first, so an unknown kind gives BADCOMMAND only when both of them parse.
  DWORD type = 0;
  if (w[1] == "line") type = TUISPIDLL_OBJECT_LINEID;
  if (w[1] == "phone") type = TUISPIDLL_OBJECT_PHONEID;
  if (w[1] == "provider") type = TUISPIDLL_OBJECT_PROVIDERID;
  if (type == 0) return "BADCOMMAND";
  return Failed(c.host.tspi().providerGenericDialogData(*object, type, data->data(),
                                                        static_cast<DWORD>(data->size())));
}

std::string FreeDialog(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  // The typed number itself becomes the handle; it is not looked up anywhere. It has to be a value
  // that the provider handed out for a dialog, and at most 32 bits of it can be given.
  return Failed(c.host.tspi().providerFreeDialogInstance(
      reinterpret_cast<HDRVDIALOGINSTANCE>(static_cast<std::uintptr_t>(n[0]))));
}

}  // namespace

// The only way to the handlers, which are local to this file, so a new verb needs an entry here.
// An entry holds the name, the usage text, the number of required words after the name, the
// handler and the provider functions it reaches. Optional words are not counted: devfeature has 2
// although it accepts a third. The list is built on the first call and lives until the program
// ends, so callers may keep the reference.
const std::vector<Verb>& DeviceVerbs() {
  static const std::vector<Verb> verbs = {
      {"deviceid", "line|phone|call N CLASS", 3, &DeviceId, "lineGetID phoneGetID"},
      {"icon", "line|phone N [CLASS]", 2, &Icon, "lineGetIcon phoneGetIcon"},
      {"extensionid", "line|phone N", 2, &ExtensionId, "lineGetExtensionID phoneGetExtensionID"},
      {"negotiateextversion", "line|phone N LOW HIGH", 4, &ExtVersion,
       "lineNegotiateExtVersion phoneNegotiateExtVersion"},
      {"extversion", "LINE VERSION", 2, &SelectLineExtVersion, "lineSelectExtVersion"},
      {"phoneextversion", "PHONE VERSION", 2, &SelectPhoneExtVersion, "phoneSelectExtVersion"},
      {"configdialog", "line|phone N [CLASS]", 2, &ConfigDialog,
       "lineConfigDialog phoneConfigDialog"},
      {"addresscaps", "LINE", 1, &AddressCaps, "lineGetAddressCaps"},
      {"addressid", "LINE ADDRESS", 2, &AddressId, "lineGetAddressID"},
      {"addresscount", "LINE", 1, &AddressCount, "lineGetNumAddressIDs"},
      {"devconfig", "LINE [CLASS]", 1, &DevConfig, "lineGetDevConfig"},
      {"setdevconfig", "LINE HEXBYTES [CLASS]", 2, &SetDevConfig, "lineSetDevConfig"},
      {"configdialogedit", "LINE [CLASS]", 1, &ConfigDialogEdit, "lineConfigDialogEdit"},
      {"conditionalmedia", "LINE MEDIAMODES", 2, &ConditionalMedia,
       "lineConditionalMediaDetection"},
      {"defaultmedia", "LINE MEDIAMODES", 2, &DefaultMedia, "lineSetDefaultMediaDetection"},
      {"setlinestatus", "LINE STATUS on|off", 3, &SetLineStatus, "lineSetLineDevStatus"},
      {"devfeature", "LINE FEATURE [HEXBYTES]", 2, &DevSpecificFeature, "lineDevSpecificFeature"},
      {"calladdressid", "CALL", 1, &CallAddressId, "lineGetCallAddressID"},
      {"appspecific", "CALL VALUE", 2, &AppSpecific, "lineSetAppSpecific"},
      {"calldata", "CALL HEXBYTES", 2, &CallData, "lineSetCallData"},
      {"treatment", "CALL TREATMENT", 2, &Treatment, "lineSetCallTreatment"},
      {"phonecaps", "PHONE", 1, &PhoneCaps, "phoneGetDevCaps"},
      {"getdisplay", "PHONE", 1, &GetDisplay, "phoneGetDisplay"},
      {"getgain", "PHONE DEVICE", 2, &PhoneLevel<&TspiTable::phoneGetGain>, "phoneGetGain"},
      {"getvolume", "PHONE DEVICE", 2, &PhoneLevel<&TspiTable::phoneGetVolume>, "phoneGetVolume"},
      {"gethookswitch", "PHONE", 1, &GetHookSwitch, "phoneGetHookSwitch"},
      {"getphonedata", "PHONE DATAID SIZE", 3, &GetPhoneData, "phoneGetData"},
      {"setphonedata", "PHONE DATAID HEXBYTES", 3, &SetPhoneData, "phoneSetData"},
      {"phonedevspecific", "PHONE HEXBYTES", 2, &PhoneDevSpecific, "phoneDevSpecific"},
      {"provider", "install|remove|config", 1, &Provider,
       "providerInstall providerRemove providerConfig"},
      {"dialogdata", "line|phone|provider N HEXBYTES", 3, &DialogData, "providerGenericDialogData"},
      {"freedialog", "HANDLE", 1, &FreeDialog, "providerFreeDialogInstance"},
  };
  return verbs;
}

}  // namespace korvane::tapi::host
