/*
 * Reads commands line by line, splits them into words and runs them against the host, either in a
 * branch of Execute or through the verb tables. A command answers with an error name or an empty
 * string, which Run turns into a line on the error stream and the exit status. Wait looks through
 * recorded events and remembers in taken_ those it has used. The help text and the function
 * lookups are built from tables beside the code, so a new built-in command needs both a branch in
 * Execute and a table entry.
 */
#include "script_runner.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <istream>
#include <map>
#include <ostream>
#include <sstream>

#include "korvane/platform/display.h"
#include "korvane/tapi/host/names.h"
#include "tspi_verbs.h"
#include "ui_dialog_verbs.h"
#include "verb_support.h"

namespace korvane::tapi::host {
namespace {

// The verbs of the TSPI functions and of the UI library's dialogs.
std::vector<const std::vector<Verb>*> VerbTables() { return {&TspiVerbs(), &UiDialogVerbs()}; }

constexpr std::chrono::milliseconds kDefaultWait{5000};

// The commands that reach the UI library, whose dialogs and boxes need a window system.
bool OpensWindows(const std::string& command) {
  // Run asks this before it executes a command, so a new command that opens a window has to be
  // listed here to get the display check.
  return command == "install" || command == "remove" || command == "config" ||
         command == "lineconfig" || command == "phoneconfig";
}

// Equal text matches at once, which also covers values that are neither flags nor results.
// Otherwise both sides must decode, as flags of the key's family or else as results, and their
// numbers must agree; if either side does not decode, there is no match.
bool SameValue(FlagFamily family, const std::string& a, const std::string& b) {
  if (a == b) return true;
  if (family != FlagFamily::kNone) {
    std::optional<DWORD> x = FlagValue(family, a);
    std::optional<DWORD> y = FlagValue(family, b);
    return x && y && *x == *y;
  }
  std::optional<LONG> x = ResultFromName(a);
  std::optional<LONG> y = ResultFromName(b);
  return x && y && *x == *y;
}

}  // namespace

// Works on the text FormatEvent prints, so a script can copy keys and values straight from the
// output. An empty pattern is met by the name alone.
bool EventMatches(const HostEvent& event, const std::string& name,
                  const std::vector<std::string>& pattern) {
  if (event.name != name) return false;
  std::istringstream words(FormatEvent(event));
  std::map<std::string, std::string> values;
  for (std::string word; words >> word;) {
    const auto equals = word.find('=');
    // Split at the first '=', so a value may contain another one: a=b=c gives key a and value b=c.
    // A repeated key keeps its last value.
    if (equals != std::string::npos) values[word.substr(0, equals)] = word.substr(equals + 1);
  }
  for (const std::string& wanted : pattern) {
    const auto equals = wanted.find('=');
    // A pattern word without '=' matches no event, so a wait that contains one ends in TIMEOUT and
    // not in BADCOMMAND.
    if (equals == std::string::npos) return false;
    const std::string key = wanted.substr(0, equals);
    auto value = values.find(key);
    // A key the event does not print fails the match; it does not count as zero or empty.
    if (value == values.end() ||
        !SameValue(ParamFamily(event, key), value->second, wanted.substr(equals + 1))) {
      return false;
    }
  }
  return true;
}

// The three are kept as references, so host, stream and mutex must outlive the runner.
ScriptRunner::ScriptRunner(TapiHost& host, std::ostream& out, std::mutex& outMutex)
    : host_(host), out_(out), outMutex_(outMutex) {}

// Takes the mutex itself, and std::mutex is not recursive, so a caller must not already hold it.
void ScriptRunner::Print(const std::string& line) {
  std::lock_guard lock(outMutex_);
  out_ << line << '\n' << std::flush;
}

int ScriptRunner::Run(std::istream& in, std::ostream& err, bool stopOnError) {
  int status = 0;
  for (std::string line; std::getline(in, line);) {
    // Without a '#', find gives npos and the whole line stays. A '#' inside an argument cuts too:
    // "dial 1 #5" becomes "dial 1", two words where dial needs three.
    line = line.substr(0, line.find('#'));
    std::istringstream split(line);
    std::vector<std::string> words;
    for (std::string word; split >> word;) words.push_back(word);
    if (words.empty()) continue;
    // Ends the run at once, even when stopOnError is false, and this status replaces a 1 left by
    // an earlier failure.
    if (OpensWindows(words[0]) && !platform::CheckDisplay("tapihost")) {
      return platform::kNoDisplayExitStatus;
    }
    bool quit = false;
    const std::string error = Execute(words, &quit);
    if (!error.empty()) {
      err << "tapihost: " << words[0] << ": " << error << '\n';
      // Later commands that succeed do not reset it, so one failure decides the exit status of the
      // whole run.
      status = 1;
      if (stopOnError) break;
    }
    if (quit) break;
  }
  return status;
}

// Tries the built-in commands first and then the verb tables. A built-in branch tests the word
// count along with the name, so a wrong count falls through, and ends as BADCOMMAND unless a verb
// has that name. The caller must pass at least one word.
std::string ScriptRunner::Execute(const std::vector<std::string>& words, bool* quit) {
  const std::string& command = words[0];
  const std::size_t count = words.size();
  // A position past the end and a malformed number both give nullopt, so callers need one test and
  // answer BADNUMBER for either.
  auto argument = [&](std::size_t i) {
    return i < count ? NumberArgument(words[i]) : std::nullopt;
  };
  // Success means only that the request was started. The printed request number lets a script tie
  // later output to it, and the call number is added only when it is not 0.
  auto request = [&](const Request& r) {
    if (!r.started()) return Failed(r.returned);
    Print("REQUEST request=" + std::to_string(r.id) +
          (r.call != 0 ? " call=" + std::to_string(r.call) : ""));
    return std::string();
  };
  // The count is tested first because words[1] does not exist for a command given alone.
  const bool phone = count >= 2 && words[1] == "phone";

  if (command == "quit") {
    *quit = true;
    return "";
  }
  if (command == "lines" && count == 1) {
    for (const LineState& line : host_.Lines()) {
      LineDevCapsView caps;
      // The name is asked for only when the line has a nonzero version, and a failed query merely
      // leaves the name out of the line.
      const bool named = line.tspiVersion != 0 && host_.LineDevCaps(line.id, &caps) == 0;
      Print("LINE line=" + std::to_string(line.id) + " version=" + Hex(line.tspiVersion) +
            " open=" + std::to_string(line.open) + " removed=" + std::to_string(line.removed) +
            (named ? " name=\"" + caps.lineName + "\"" : ""));
    }
    return "";
  }
  if (command == "phones" && count == 1) {
    for (const PhoneState& p : host_.Phones()) {
      Print("PHONE phone=" + std::to_string(p.id) + " version=" + Hex(p.tspiVersion) +
            " open=" + std::to_string(p.open) + " removed=" + std::to_string(p.removed));
    }
    return "";
  }
  if (command == "calls" && count == 1) {
    for (const CallState& call : host_.Calls()) {
      LineCallInfoView info;
      // A call whose information cannot be read is still listed, just without its numbers.
      const bool known = host_.CallInfo(call.id, &info) == 0;
      Print("CALL call=" + std::to_string(call.id) + " line=" + std::to_string(call.line) +
            " state=" + FlagNames(FlagFamily::kCallState, call.state) + " mode=" + Hex(call.mode) +
            (known && !info.calledId.empty() ? " called=" + info.calledId : "") +
            (known && !info.callerId.empty() ? " caller=" + info.callerId : ""));
    }
    return "";
  }
  if (command == "events" && count == 1) {
    for (const HostEvent& event : host_.Events()) Print(FormatEvent(event));
    return "";
  }
  // "open 3" has two words and "open phone 3" three. "open phone" also has two, but phone is then
  // true and three are required, so it is refused.
  if ((command == "open" || command == "close") && count == (phone ? 3u : 2u)) {
    std::optional<DWORD> id = argument(phone ? 2 : 1);
    if (!id) return "BADNUMBER";
    if (phone) return Failed(command == "open" ? host_.OpenPhone(*id) : host_.ClosePhone(*id));
    return Failed(command == "open" ? host_.OpenLine(*id) : host_.CloseLine(*id));
  }
  if (command == "makecall" && count == 3) {
    std::optional<DWORD> line = argument(1);
    if (!line) return "BADNUMBER";
    return request(host_.MakeCall(*line, words[2]));
  }
  if ((command == "answer" || command == "drop" || command == "hold" || command == "unhold") &&
      count == 2) {
    std::optional<DWORD> call = argument(1);
    if (!call) return "BADNUMBER";
    if (command == "answer") return request(host_.Answer(*call));
    if (command == "drop") return request(host_.Drop(*call));
    if (command == "hold") return request(host_.Hold(*call));
    return request(host_.Unhold(*call));
  }
  if ((command == "transfer" || command == "dial") && count == 3) {
    std::optional<DWORD> call = argument(1);
    if (!call) return "BADNUMBER";
    if (command == "dial") return request(host_.Dial(*call, words[2]));
    return request(host_.BlindTransfer(*call, words[2]));
  }
  if (command == "closecall" && count == 2) {
    std::optional<DWORD> call = argument(1);
    if (!call) return "BADNUMBER";
    return Failed(host_.CloseCall(*call));
  }
  if (command == "echo") {
    host_.SyncWithLoop();  // the events before it are printed first
    std::string text;
    // Run has already split the line at white space, so a run of blanks in the text comes out as
    // one.
    for (std::size_t i = 1; i < count; ++i) text += (i > 1 ? " " : "") + words[i];
    Print(text);
    return "";
  }
  if (command == "install" && count == 1) return Failed(host_.ProviderInstall());
  if (command == "remove" && count == 1) return Failed(host_.ProviderRemove());
  if (command == "config" && count == 1) return Failed(host_.ProviderConfig());
  if (command == "wait" && count >= 2) return Wait(words);
  if (command == "help" && count == 1) {
    for (const std::string& line : HelpLines()) Print(line);
    return "";
  }
  // A verb with the name of a built-in command is reached only when that command's word count does
  // not fit.
  for (const std::vector<Verb>* verbs : VerbTables()) {
    for (const Verb& verb : *verbs) {
      if (command != verb.name) continue;
      // The verb's own name counts as a word, so one with 2 arguments needs 3 words. This is only
      // a minimum: a verb may index its required words without a test, but must look at the size
      // before reading optional ones.
      if (count < verb.arguments + 1) return "BADCOMMAND";
      VerbContext context{host_, [this](const std::string& line) { Print(line); }};
      return verb.run(context, words);
    }
  }
  return "BADCOMMAND";
}

// Execute calls it with at least two words, so words[1] can be read without a test. For "wait 2000
// LINE_CALLSTATE state=CONNECTED" the number moves `at` to 2, the name is words[2] and the pattern
// starts at words[3]. Without the number, `at` stays 1 and kDefaultWait applies.
std::string ScriptRunner::Wait(const std::vector<std::string>& words) {
  std::size_t at = 1;
  std::chrono::milliseconds timeout = kDefaultWait;
  if (std::optional<DWORD> ms = NumberArgument(words[at])) {
    timeout = std::chrono::milliseconds(*ms);
    ++at;
  }
  // Catches a timeout with no event name after it, such as "wait 2000".
  if (at >= words.size()) return "BADCOMMAND";
  const std::string name = words[at];
  const std::vector<std::string> pattern(words.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                         words.end());
  std::optional<HostEvent> event = host_.WaitForEvent(
      [&](const HostEvent& e) {
        return taken_.count(e.sequence) == 0 && EventMatches(e, name, pattern);
      },
      timeout);
  if (!event) return "TIMEOUT";
  // Marked only after a match, so a timeout uses up nothing. Two identical waits therefore need
  // two events, each with its own sequence number.
  taken_.insert(event->sequence);
  return "";
}

namespace {

// The commands of this file: their help line and the TSPI functions they call.
struct Builtin {
  // Begins with the command's name: FirstWord takes it from here, and the lookups compare against
  // it.
  const char* help;
  // Names separated by blanks and without "TSPI_"; empty when the command calls none that should
  // be listed.
  const char* functions;
};

const Builtin kBuiltins[] = {
    {"lines                              (the line devices, their versions and names)",
     "lineGetDevCaps"},
    {"phones", ""},
    {"calls                              (the host's calls, their states and numbers)",
     "lineGetCallInfo"},
    {"events                             (every event so far)", ""},
    {"open LINE | open phone PHONE", "lineOpen phoneOpen"},
    {"close LINE | close phone PHONE", "lineClose phoneClose"},
    {"makecall LINE DESTINATION", "lineMakeCall"},
    {"answer CALL", "lineAnswer"},
    {"drop CALL", "lineDrop"},
    {"hold CALL", "lineHold"},
    {"unhold CALL", "lineUnhold"},
    {"closecall CALL", "lineCloseCall"},
    {"dial CALL DESTINATION", "lineDial"},
    {"transfer CALL DESTINATION          (blind transfer)", "lineBlindTransfer"},
};

// Shown after the verbs in the help. The function lookups do not read this table, so a command
// that names TSPI functions belongs in kBuiltins.
const Builtin kLastBuiltins[] = {
    {"install | remove | config         (the provider's UI library)", ""},
    {"echo TEXT ...", ""},
    {"wait [MILLISECONDS] EVENT [key=value ...]", ""},
    {"help", ""},
    {"quit", ""},
};

// What the host calls by itself, as every script runs.
constexpr const char* kHostStart =
    "lineNegotiateTSPIVersion providerEnumDevices providerInit phoneNegotiateTSPIVersion "
    "providerUIIdentify";
constexpr const char* kHostOnCreate = "providerCreateLineDevice providerCreatePhoneDevice";
constexpr const char* kHostEnd = "providerShutdown";

std::vector<std::string> Split(std::string_view text) {
  std::istringstream words{std::string(text)};
  std::vector<std::string> out;
  for (std::string word; words >> word;) out.push_back(word);
  return out;
}

// Compares whole names, since a plain text search would find lineClose inside lineCloseCall and
// credit closecall with it.
bool Names(std::string_view functions, std::string_view function) {
  const std::vector<std::string> names = Split(functions);
  return std::find(names.begin(), names.end(), function) != names.end();
}

// at(0) throws on a blank help text, so each entry must have at least one word.
std::string FirstWord(const char* help) { return Split(help).at(0); }

}  // namespace

std::vector<std::string> HelpLines() {
  std::vector<std::string> lines;
  for (const Builtin& b : kBuiltins) lines.emplace_back(b.help);
  for (const std::vector<Verb>* verbs : VerbTables()) {
    for (const Verb& verb : *verbs) lines.push_back(std::string(verb.name) + " " + verb.usage);
  }
  for (const Builtin& b : kLastBuiltins) lines.emplace_back(b.help);
  lines.push_back(std::string("(the host calls at start: ") + kHostStart + ")");
  lines.push_back(std::string("(on LINE_CREATE and PHONE_CREATE: ") + kHostOnCreate + ")");
  lines.push_back(std::string("(at the end: ") + kHostEnd + ")");
  return lines;
}

// Results come in table order, built-ins first: lineGetCallInfo gives "calls" before "callinfo".
// "(the host)" is added at most once, even if several of the host's lists name the function.
std::vector<std::string> CommandsCalling(std::string_view function) {
  std::vector<std::string> commands;
  for (const Builtin& b : kBuiltins) {
    if (Names(b.functions, function)) commands.push_back(FirstWord(b.help));
  }
  for (const std::vector<Verb>* verbs : VerbTables()) {
    for (const Verb& verb : *verbs) {
      if (Names(verb.functions, function)) commands.emplace_back(verb.name);
    }
  }
  if (Names(kHostStart, function) || Names(kHostOnCreate, function) || Names(kHostEnd, function)) {
    commands.emplace_back("(the host)");
  }
  return commands;
}

// "open" gives both lineOpen and phoneOpen, because one entry covers the two forms. The first
// entry with the name decides.
std::vector<std::string> FunctionsOf(std::string_view command) {
  for (const Builtin& b : kBuiltins) {
    if (FirstWord(b.help) == command) return Split(b.functions);
  }
  for (const std::vector<Verb>* verbs : VerbTables()) {
    for (const Verb& verb : *verbs) {
      if (verb.name == command) return Split(verb.functions);
    }
  }
  return {};
}

// Names are not made unique: lineGetCallInfo appears for "calls" and again for "callinfo".
std::vector<std::string> NamedFunctions() {
  std::vector<std::string> names;
  auto add = [&](std::string_view functions) {
    for (std::string& name : Split(functions)) names.push_back(std::move(name));
  };
  for (const Builtin& b : kBuiltins) add(b.functions);
  for (const std::vector<Verb>* verbs : VerbTables()) {
    for (const Verb& verb : *verbs) add(verb.functions);
  }
  for (const char* host : {kHostStart, kHostOnCreate, kHostEnd}) add(host);
  return names;
}

}  // namespace korvane::tapi::host
