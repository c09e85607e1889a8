/*
 * Implements the verbs for call control, status queries and phone settings, and the number parser
 * shared with the script runner. A verb turns its words into numbers, resolves them to provider
 * handles through the host, and then either starts an asynchronous request or makes a direct call.
 * Requests end in Started and direct calls in Failed or a printed line, so the runner gets an
 * error name or an empty string from each. Numbers fills n from the words after the verb's name,
 * so n[0] is w[1]. The tables at the end make the functions reachable as commands.
 */
#include "tspi_verbs.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include "korvane/tapi/host/flag_names.h"
#include "verb_support.h"

namespace korvane::tapi::host {
namespace {

// A request that makes one new call on the line of `call`; the call's number is printed.
std::string WithNewCall(VerbContext& c, const char* function, CallId call,
                        const std::function<LONG(DRV_REQUESTID, const NewCallSlot&)>& start,
                        const std::string& extra = "") {
  // The new call must be on the same line as the existing one, so that call's state is looked up
  // first. An unknown call ends here, before a slot is made or the provider is reached.
  std::optional<CallState> state = c.host.Call(call);
  if (!state) return "LINEERR_INVALCALLHANDLE";
  // The slot carries both ends of the new call: htCall is the host's handle given to the provider,
  // and hdCallOut is where the provider stores its own.
  std::optional<NewCallSlot> slot = c.host.NewCall(state->line);
  if (!slot) return "LINEERR_NOMEM";
  Request r =
      c.host.Async(function, [&](DRV_REQUESTID id) { return start(id, *slot); }, {slot->id});
  // Filled in here because the request itself does not say which new call it made, and Started
  // prints the number from r.
  r.call = slot->id;
  return Started(c, r, extra);
}

// The handle is resolved before the call is known to exist. That does no harm, as WithNewCall
// refuses an unknown call before it runs the lambda.
std::string SetupTransfer(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  const HDRVCALL hdCall = c.host.CallHandle(n[0]);
  return WithNewCall(c, "lineSetupTransfer", n[0], [&](DRV_REQUESTID id, const NewCallSlot& s) {
    // The null last argument is TSPI's call parameters, so the provider applies its defaults to
    // the consultation call.
    return c.host.tspi().lineSetupTransfer(id, hdCall, s.htCall, s.hdCallOut, nullptr);
  });
}

// completetransfer CALL CONSULT [conference]
std::string CompleteTransfer(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 2, &n)) return "BADNUMBER";
  // Only the exact word "conference" selects that mode; any other third argument is ignored and a
  // plain transfer follows.
  const bool conference = w.size() > 3 && w[3] == "conference";
  const HDRVCALL hdCall = c.host.CallHandle(n[0]);
  const HDRVCALL hdConsult = c.host.CallHandle(n[1]);
  // A plain transfer joins the two calls and leaves no new one, so no slot is made and the
  // conference handles are null. The other mode creates a conference call and therefore goes
  // through WithNewCall.
  if (!conference) {
    return Started(c, c.host.Async("lineCompleteTransfer", [&](DRV_REQUESTID id) {
      return c.host.tspi().lineCompleteTransfer(id, hdCall, hdConsult, nullptr, nullptr,
                                                LINETRANSFERMODE_TRANSFER);
    }));
  }
  return WithNewCall(c, "lineCompleteTransfer", n[0], [&](DRV_REQUESTID id, const NewCallSlot& s) {
    return c.host.tspi().lineCompleteTransfer(id, hdCall, hdConsult, s.htCall, s.hdCallOut,
                                              LINETRANSFERMODE_CONFERENCE);
  });
}

// setupconference CALL: a conference call and a consultation call.
std::string SetupConference(VerbContext& c, const Words& w) {
  // Makes two calls at once, which WithNewCall cannot do, so the steps of that helper are repeated
  // here with two slots.
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  std::optional<CallState> state = c.host.Call(n[0]);
  if (!state) return "LINEERR_INVALCALLHANDLE";
  // Both slots are on the line of the given call, and the request starts only when both were made.
  std::optional<NewCallSlot> conference = c.host.NewCall(state->line);
  std::optional<NewCallSlot> consult = c.host.NewCall(state->line);
  if (!conference || !consult) return "LINEERR_NOMEM";
  const HDRVCALL hdCall = c.host.CallHandle(n[0]);
  // From an existing call the line is not given: TAPI passes it only without a call.
  Request r = c.host.Async("lineSetupConference",
                           [&](DRV_REQUESTID id) {
                             return c.host.tspi().lineSetupConference(
                                 id, hdCall, nullptr, conference->htCall, conference->hdCallOut,
                                 consult->htCall, consult->hdCallOut, 3, nullptr);
                           },
                           {conference->id, consult->id});
  // The output shows the consultation call as call= and the conference as conference=. A script
  // needs both numbers, for instance to pass them to addconference in the order CONFERENCE CALL.
  r.call = consult->id;
  return Started(c, r, " conference=" + std::to_string(conference->id));
}

// prepareconference CONFERENCE: a new consultation call for it.
std::string PrepareConference(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  const HDRVCALL hdConf = c.host.CallHandle(n[0]);
  // The conference is itself a call, so its number is enough for WithNewCall to find the line for
  // the new consultation call.
  return WithNewCall(
      c, "linePrepareAddToConference", n[0], [&](DRV_REQUESTID id, const NewCallSlot& s) {
        return c.host.tspi().linePrepareAddToConference(id, hdConf, s.htCall, s.hdCallOut, nullptr);
      });
}

std::string AddToConference(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 2, &n)) return "BADNUMBER";
  // The first number is the conference and the second the call that joins it. No slot is needed,
  // since both calls exist already.
  const HDRVCALL hdConf = c.host.CallHandle(n[0]);
  const HDRVCALL hdConsult = c.host.CallHandle(n[1]);
  return Started(c, c.host.Async("lineAddToConference", [&](DRV_REQUESTID id) {
    return c.host.tspi().lineAddToConference(id, hdConf, hdConsult);
  }));
}

std::string RemoveFromConference(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  // Only the call that leaves is named; the provider knows which conference it belongs to.
  const HDRVCALL hdCall = c.host.CallHandle(n[0]);
  return Started(c, c.host.Async("lineRemoveFromConference", [&](DRV_REQUESTID id) {
    return c.host.tspi().lineRemoveFromConference(id, hdCall);
  }));
}

std::string SwapHold(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 2, &n)) return "BADNUMBER";
  // The order is the active call first and the held one second, as the usage text gives it.
  return Started(c, c.host.SwapHold(n[0], n[1]));
}

std::string Redirect(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  // Only the call is a number. The destination stays text, and w[2] exists because the table
  // demands two arguments.
  return Started(c, c.host.Redirect(n[0], w[2]));
}

// pickup LINE [DESTINATION]
std::string Pickup(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  // An omitted destination is passed as an empty string.
  return Started(c, c.host.Pickup(n[0], w.size() > 2 ? w[2] : ""));
}

// forward LINE MODE DESTINATION | forward LINE off
std::string Forward(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  const bool off = w[2] == "off";
  // The table asks for only two arguments so that "forward LINE off" gets through; the destination
  // of the longer form must be checked here, before w[3] is read.
  if (!off && w.size() < 4) return "BADCOMMAND";
  // With "off" the mode is a placeholder: the list is still built below, but a null pointer is
  // passed in its place.
  std::optional<DWORD> mode = off ? std::optional<DWORD>(0) : NumberArgument(w[2]);
  if (!mode) return "BADNUMBER";
  const std::u16string dest = off ? u"" : Wide(w[3]);
  const std::size_t fixed = sizeof(LINEFORWARDLIST);
  // Room for the fixed part and the UTF-16 text with its terminator, rounded up to whole DWORDs,
  // which also gives the structure its alignment. With a fixed part of 32 bytes, "12" needs 6
  // more: (32 + 6 + 3) / 4 is 10 DWORDs, or 40 bytes.
  std::vector<DWORD> storage((fixed + (dest.size() + 1) * 2 + 3) / 4, 0);
  auto* list = reinterpret_cast<LINEFORWARDLIST*>(storage.data());
  list->dwTotalSize = static_cast<DWORD>(storage.size() * 4);
  list->dwNumEntries = 1;
  list->ForwardList[0].dwForwardMode = *mode;
  // The size is in bytes and counts the terminator; the offset is measured from the start of the
  // list, not from the entry.
  list->ForwardList[0].dwDestAddressSize = static_cast<DWORD>((dest.size() + 1) * 2);
  list->ForwardList[0].dwDestAddressOffset = static_cast<DWORD>(fixed);
  // The terminator is not copied because the storage starts out zeroed. The entry's caller address
  // fields keep their zeros for the same reason, so no caller is singled out.
  std::memcpy(reinterpret_cast<char*>(storage.data()) + fixed, dest.data(), dest.size() * 2);
  const HDRVLINE hdLine = c.host.LineHandle(n[0]);
  return Started(c, c.host.Async("lineForward", [&](DRV_REQUESTID id) {
    HDRVCALL consult = nullptr;
    // Applies to all addresses of the line, so the address number 0 has no effect. A null list is
    // how TSPI cancels forwarding. The host gives no handle for a consultation call, and whatever
    // is stored in consult is dropped.
    return c.host.tspi().lineForward(id, hdLine, 1, 0, off ? nullptr : list, 0, nullptr, &consult,
                                     nullptr);
  }));
}

std::string Digits(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  // A direct call, so the result is known at once and no request line is printed. The digits go on
  // as text, but a '#' cannot arrive from a script, because Run cuts the line there.
  return Failed(c.host.GenerateDigits(n[0], 1, w[2]));
}

std::string CallInfo(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  LineCallInfoView info;
  if (LONG result = c.host.CallInfo(n[0], &info); result != 0) return Failed(result);
  // The call number is echoed as it was typed, so a script that asks for 0x2 reads call=0x2 back.
  c.print("CALLINFO call=" + w[1] + " callid=" + Hex(info.callId) + " origin=" + Hex(info.origin) +
          " reason=" + Hex(info.reason) + " caller=\"" + info.callerId + "\" called=\"" +
          info.calledId + "\" connected=\"" + info.connectedId + "\"");
  return "";
}

// Asks the provider directly, whereas callinfo goes through the host. An unsuccessful query prints
// nothing and returns its error name.
std::string CallStatus(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  const HDRVCALL hdCall = c.host.CallHandle(n[0]);
  LINECALLSTATUS status{};
  const std::string error = Query<LINECALLSTATUS>(
      c, [&](LINECALLSTATUS* s) { return c.host.tspi().lineGetCallStatus(hdCall, s); }, &status);
  if (!error.empty()) return error;
  c.print("CALLSTATUS call=" + w[1] +
          " state=" + FlagNames(FlagFamily::kCallState, status.dwCallState) +
          " mode=" + Hex(status.dwCallStateMode) + " features=" + Hex(status.dwCallFeatures));
  return "";
}

std::string LineStatus(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  const HDRVLINE hdLine = c.host.LineHandle(n[0]);
  LINEDEVSTATUS status{};
  const std::string error = Query<LINEDEVSTATUS>(
      c, [&](LINEDEVSTATUS* s) { return c.host.tspi().lineGetLineDevStatus(hdLine, s); }, &status);
  if (!error.empty()) return error;
  c.print("LINESTATUS line=" + w[1] + " active=" + std::to_string(status.dwNumActiveCalls) +
          " onhold=" + std::to_string(status.dwNumOnHoldCalls) +
          " features=" + Hex(status.dwLineFeatures) + " flags=" + Hex(status.dwDevStatusFlags));
  return "";
}

std::string AddressStatus(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  const HDRVLINE hdLine = c.host.LineHandle(n[0]);
  LINEADDRESSSTATUS status{};
  const std::string error = Query<LINEADDRESSSTATUS>(
      c, [&](LINEADDRESSSTATUS* s) { return c.host.tspi().lineGetAddressStatus(hdLine, 0, s); },
      &status);
  if (!error.empty()) return error;
  c.print("ADDRESSSTATUS line=" + w[1] + " inuse=" + std::to_string(status.dwNumInUse) +
          " active=" + std::to_string(status.dwNumActiveCalls) +
          " onhold=" + std::to_string(status.dwNumOnHoldCalls) +
          " forwards=" + std::to_string(status.dwForwardNumEntries) +
          " features=" + Hex(status.dwAddressFeatures));
  return "";
}

// devspecific LINE [CALL] HEXBYTES
std::string DevSpecific(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  // The word count decides what the second argument is. "devspecific 1 0A1B" has three words, so
  // w[2] holds the bytes; "devspecific 1 2 0A1B" has four, so w[2] is call 2 and w[3] holds the
  // bytes.
  const bool withCall = w.size() > 3;
  std::optional<DWORD> call = withCall ? NumberArgument(w[2]) : std::optional<DWORD>(0);
  if (!call) return "BADNUMBER";
  std::optional<std::vector<unsigned char>> bytes = HexBytes(w[withCall ? 3 : 2]);
  if (!bytes) return "BADNUMBER";
  const HDRVLINE hdLine = c.host.LineHandle(n[0]);
  // Without a call the handle is null, which addresses the request to the line itself.
  const HDRVCALL hdCall = withCall ? c.host.CallHandle(*call) : nullptr;
  return Started(c, c.host.Async("lineDevSpecific", [&](DRV_REQUESTID id) {
    return c.host.tspi().lineDevSpecific(id, hdLine, 0, hdCall, bytes->data(),
                                         static_cast<DWORD>(bytes->size()));
  }));
}

// ---- Phones ----

std::string PhoneRequest(VerbContext& c, const char* function,
                         const std::function<LONG(DRV_REQUESTID)>& start) {
  // One place where the phone verbs start a request, so they report it just as the line verbs do.
  return Started(c, c.host.Async(function, start));
}

std::string ButtonInfo(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 2, &n)) return "BADNUMBER";
  const HDRVPHONE hdPhone = c.host.PhoneHandle(n[0]);
  PHONEBUTTONINFO info{};
  const std::string error = Query<PHONEBUTTONINFO>(
      c, [&](PHONEBUTTONINFO* b) { return c.host.tspi().phoneGetButtonInfo(hdPhone, n[1], b); },
      &info);
  if (!error.empty()) return error;
  c.print("BUTTONINFO phone=" + w[1] + " button=" + w[2] + " mode=" + Hex(info.dwButtonMode) +
          " function=" + Hex(info.dwButtonFunction) + " state=" + Hex(info.dwButtonState));
  return "";
}

// display PHONE TEXT...
std::string Display(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  std::string text;
  // Starts at word 2, after the phone, and joins the rest with single blanks. With no text at all
  // the result is empty and a size of 0 is sent, as the table requires only the phone.
  for (std::size_t i = 2; i < w.size(); ++i) text += (i > 2 ? " " : "") + w[i];
  const std::u16string wide = Wide(text);
  const HDRVPHONE hdPhone = c.host.PhoneHandle(n[0]);
  return PhoneRequest(c, "phoneSetDisplay", [&](DRV_REQUESTID id) {
    // Writes from row 0, column 0. The size is in bytes without the terminator: "HELLO" is 5
    // characters and gives 10.
    return c.host.tspi().phoneSetDisplay(id, hdPhone, 0, 0, wide.c_str(),
                                         static_cast<DWORD>(wide.size() * 2));
  });
}

// The phone setters of two numbers: lamp PHONE LAMP MODE, hookswitch PHONE DEVICES MODE,
// gain PHONE DEVICE GAIN, volume PHONE DEVICE VOLUME.
template <LONG (*TspiTable::*Setter)(DRV_REQUESTID, HDRVPHONE, DWORD, DWORD)>
std::string PhoneSet(VerbContext& c, const Words& w) {
  // The setter is a template argument because the verbs that use it differ only in the table entry
  // they call. A further setter of the same signature needs just a row in the verb table.
  std::vector<DWORD> n;
  if (!Numbers(w, 3, &n)) return "BADNUMBER";
  const HDRVPHONE hdPhone = c.host.PhoneHandle(n[0]);
  // The request is labelled with the verb as typed, such as "lamp", because the template knows the
  // setter only as a pointer and not by name.
  return PhoneRequest(c, w[0].c_str(), [&](DRV_REQUESTID id) {
    return (c.host.tspi().*Setter)(id, hdPhone, n[1], n[2]);
  });
}

std::string PhoneStatus(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  const HDRVPHONE hdPhone = c.host.PhoneHandle(n[0]);
  PHONESTATUS status{};
  const std::string error = Query<PHONESTATUS>(
      c, [&](PHONESTATUS* s) { return c.host.tspi().phoneGetStatus(hdPhone, s); }, &status);
  if (!error.empty()) return error;
  // Only the hook switch modes cover the speaker as well; volume and gain are those of the
  // handset.
  c.print("PHONESTATUS phone=" + w[1] + " flags=" + Hex(status.dwStatusFlags) + " handset=" +
          Hex(status.dwHandsetHookSwitchMode) + " speaker=" + Hex(status.dwSpeakerHookSwitchMode) +
          " volume=" + Hex(status.dwHandsetVolume) + " gain=" + Hex(status.dwHandsetGain));
  return "";
}

std::string PhoneStatusMessages(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  // Accepts what FlagValue can decode for phone states; anything else is BADNUMBER and the
  // provider is not called.
  std::optional<DWORD> states = FlagValue(FlagFamily::kPhoneState, w[2]);
  if (!states) return "BADNUMBER";
  return Failed(c.host.tspi().phoneSetStatusMessages(c.host.PhoneHandle(n[0]), *states,
                                                     PHONEBUTTONMODE_FEATURE, 0));
}

std::string LineStatusMessages(VerbContext& c, const Words& w) {
  std::vector<DWORD> n;
  if (!Numbers(w, 1, &n)) return "BADNUMBER";
  // Both masks are decoded before the provider is called, so a mistake in the second does not
  // leave the first one set.
  std::optional<DWORD> line = FlagValue(FlagFamily::kLineDevState, w[2]);
  std::optional<DWORD> address = FlagValue(FlagFamily::kAddressState, w[3]);
  if (!line || !address) return "BADNUMBER";
  return Failed(c.host.tspi().lineSetStatusMessages(c.host.LineHandle(n[0]), *line, *address));
}

// The verbs of this file: call control beyond the basic commands, the status queries and the
// phone's settings.
const std::vector<Verb>& CallAndPhoneVerbs() {
  // A row holds the name, the usage text, the least number of arguments, the function and the TSPI
  // names it calls. Execute, the help and the function lookups read these rows, so the count must
  // cover each word the function indexes without a test.
  static const std::vector<Verb> verbs = {
      {"setuptransfer", "CALL", 1, &SetupTransfer, "lineSetupTransfer"},
      {"completetransfer", "CALL CONSULT [conference]", 2, &CompleteTransfer,
       "lineCompleteTransfer"},
      {"setupconference", "CALL", 1, &SetupConference, "lineSetupConference"},
      {"prepareconference", "CONFERENCE", 1, &PrepareConference, "linePrepareAddToConference"},
      {"addconference", "CONFERENCE CALL", 2, &AddToConference, "lineAddToConference"},
      {"removeconference", "CALL", 1, &RemoveFromConference, "lineRemoveFromConference"},
      {"swaphold", "ACTIVE HELD", 2, &SwapHold, "lineSwapHold"},
      {"redirect", "CALL DESTINATION", 2, &Redirect, "lineRedirect"},
      {"pickup", "LINE [DESTINATION]", 1, &Pickup, "linePickup"},
      {"forward", "LINE MODE DESTINATION | forward LINE off", 2, &Forward, "lineForward"},
      {"digits", "CALL DIGITS", 2, &Digits, "lineGenerateDigits"},
      {"callinfo", "CALL", 1, &CallInfo, "lineGetCallInfo"},
      {"callstatus", "CALL", 1, &CallStatus, "lineGetCallStatus"},
      {"linestatus", "LINE", 1, &LineStatus, "lineGetLineDevStatus"},
      {"addressstatus", "LINE", 1, &AddressStatus, "lineGetAddressStatus"},
      {"linemessages", "LINE LINEDEVSTATES ADDRESSSTATES", 3, &LineStatusMessages,
       "lineSetStatusMessages"},
      {"devspecific", "LINE [CALL] HEXBYTES", 2, &DevSpecific, "lineDevSpecific"},
      {"buttoninfo", "PHONE BUTTON", 2, &ButtonInfo, "phoneGetButtonInfo"},
      {"display", "PHONE TEXT ...", 1, &Display, "phoneSetDisplay"},
      {"lamp", "PHONE LAMP MODE", 3, &PhoneSet<&TspiTable::phoneSetLamp>, "phoneSetLamp"},
      {"hookswitch", "PHONE DEVICES MODE", 3, &PhoneSet<&TspiTable::phoneSetHookSwitch>,
       "phoneSetHookSwitch"},
      {"gain", "PHONE DEVICE GAIN", 3, &PhoneSet<&TspiTable::phoneSetGain>, "phoneSetGain"},
      {"volume", "PHONE DEVICE VOLUME", 3, &PhoneSet<&TspiTable::phoneSetVolume>, "phoneSetVolume"},
      {"phonestatus", "PHONE", 1, &PhoneStatus, "phoneGetStatus"},
      {"phonemessages", "PHONE PHONESTATES", 2, &PhoneStatusMessages, "phoneSetStatusMessages"},
  };
  return verbs;
}

}  // namespace

// Accepts a whole word in decimal, 0x hex or, with a leading 0, octal: 31, 0x1F and 037 are equal.
// The wait command also relies on the refusal of other text to tell an event name from a timeout.
std::optional<DWORD> NumberArgument(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  // Trailing characters such as those of "12ab" are refused, and so is a value over 32 bits. "-1"
  // is refused too, because strtoull wraps it to its largest value.
  if (*end != '\0' || value > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<DWORD>(value);
}

const std::vector<Verb>& TspiVerbs() {
  // Built once, on the first call, and kept for the life of the program. The runner passes around
  // pointers to this vector, so it must not be a temporary.
  static const std::vector<Verb> verbs = [] {
    std::vector<Verb> all = CallAndPhoneVerbs();
    // The device verbs follow those of this file. The order is that of the help, and the first of
    // two equal names would win in Execute.
    all.insert(all.end(), DeviceVerbs().begin(), DeviceVerbs().end());
    return all;
  }();
  return verbs;
}

}  // namespace korvane::tapi::host
