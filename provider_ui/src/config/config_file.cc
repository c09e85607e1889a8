// The configuration file of the bound store (config_file.h has the layout).
#include "korvane/provider_ui/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "korvane/platform/trace.h"
#include "korvane/provider_ui/gen_funcs.h"
#include "korvane/provider_ui/settings.h"

namespace korvane::provider_ui {
namespace {

// The values of one file, as the store holds them.
struct ConfigValues {
  // All numbers are kept unsigned, as the file writes them and the checksum adds them; the store's
  // signed fields pass through U32 and I32.
  std::uint32_t system = 0, port = 0;
  std::string usbsAddress, capiDll;
  std::uint32_t capiController = 0, baudRate = 0, ipAddress = 0, ipPort = 0;
  std::uint32_t passwordLength = 0;
  std::string password, amhostPassword;
  std::uint32_t checkInterval = 0, checkTimeOut = 0, garbage = 0, establishCsta = 0;
  std::uint32_t maxInvokeTimeOut = 0, transmissionInterval = 0, skivlo = 0;
  std::string trunkLow, trunkHigh, mohRcaLow, mohRcaHigh;
  std::uint32_t rcaByIndex = 0, syncPort = 0;
  std::string cstaUser;
  std::uint32_t trace = 0;
  std::string stationId, stationName;  // registry mode only
  std::uint32_t morvaVostrim = 0;
};

// The bits are kept: -1 is written as 4294967295, and I32 makes it -1 again on import.
std::uint32_t U32(std::int32_t value) { return static_cast<std::uint32_t>(value); }
std::int32_t I32(std::uint32_t value) { return static_cast<std::int32_t>(value); }

// Takes no lock itself; the caller must hold m_csLock, as exportConfig does, to get values that
// belong together.
ConfigValues ValuesOf(const provider::CXeltReg& store) {
  ConfigValues v;
  v.system = U32(store.m_iSystem);
  v.port = U32(store.m_iPort);
  v.usbsAddress = store.m_strUSBSaddr;
  v.capiDll = store.m_strCAPIDLL;
  v.capiController = U32(store.m_iCAPIcontroller);
  v.baudRate = U32(store.m_iBaudRate);
  v.ipAddress = store.m_dwIPaddress00;
  v.ipPort = U32(store.m_iIPport00);
  v.passwordLength = U32(store.m_iPassWordLength);
  // At most 12 characters of this password go into the file.
  v.password = store.m_strPassWord.substr(0, 12);
  v.amhostPassword = store.m_strAMHOSTpassword;
  v.checkInterval = U32(store.m_iCheckInterval);
  v.checkTimeOut = U32(store.m_iCheckTimeOut);
  v.garbage = U32(store.m_iGarbage);
  v.establishCsta = U32(store.m_iEstablishCSTA);
  v.maxInvokeTimeOut = U32(store.m_iMaxInvokeTimeOut);
  v.transmissionInterval = U32(store.m_iTransmissionInterval);
  v.skivlo = U32(store.m_iSkivlo);
  v.trunkLow = store.m_strTrunkLow;
  v.trunkHigh = store.m_strTrunkHigh;
  v.mohRcaLow = store.m_strMOH_RCA_Low;
  v.mohRcaHigh = store.m_strMOH_RCA_High;
  v.rcaByIndex = U32(store.m_iRCAByIndex);
  v.syncPort = U32(store.m_iTSPSyncPort);
  v.cstaUser = store.m_strCSTAUser;
  v.trace = U32(store.m_iTrace);
  v.stationId = store.m_strStationID;
  v.stationName = store.m_strStationName;
  v.morvaVostrim = U32(store.m_byIsMorvaVostrim);
  return v;
}

std::uint32_t Checksum(const ConfigValues& v, bool registryMode) {
  std::uint32_t sum = v.system + v.port + ConfigFileNumber(v.usbsAddress) + v.capiController +
                      v.baudRate + v.ipAddress + v.ipPort + v.passwordLength +
                      ConfigFileNumber(v.amhostPassword) + v.checkInterval + v.checkTimeOut +
                      v.garbage + v.establishCsta + v.maxInvokeTimeOut + v.transmissionInterval +
                      v.skivlo + ConfigFileNumber(v.trunkLow) + ConfigFileNumber(v.trunkHigh) +
                      ConfigFileNumber(v.mohRcaLow) + ConfigFileNumber(v.mohRcaHigh) + v.rcaByIndex;
  if (registryMode) sum += ConfigFileNumber(v.stationId) + ConfigFileNumber(v.stationName);
  return sum;
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// write may take only part of the text, so the loop goes on with the rest. A signal just repeats
// the call; a return of 0 counts as failure, which keeps the loop from spinning.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The file holds passwords: it is written whole to a new file that only its owner may
// read, beside the target, and renamed over it. A path that names something other than a
// regular file (a device, a folder, a pipe) is refused, so nothing but the export's own
// new file ever gets its mode.
bool ReplaceOwnerOnly(const std::string& path, std::string_view text) {
  struct stat info {};
  // lstat does not follow links, so a symbolic link is refused too. A path that does not exist yet
  // is fine; any other lstat error is not.
  if (::lstat(path.c_str(), &info) == 0 ? !S_ISREG(info.st_mode) : errno != ENOENT) return false;
  // The same folder means the same file system, which rename needs. mkostemp replaces the X's in
  // this string with the name it really used.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) return false;
  // The data must be on disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  // close comes first so that the descriptor is released even after a failed write; rename runs
  // only if all before it went well. On failure the old target is untouched.
  if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

class Writer {
 public:
  void Line(std::string_view text) {
    text_ += text;
    text_ += "\r\n";
  }
  void Number(std::uint32_t value) { Line(std::to_string(value)); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The order here is the file format, and ParseValues must read the same order. The result is 30
// lines, or 32 in registry mode.
void WriteValues(Writer& w, const ConfigValues& v, bool registryMode) {
  w.Line(kConfigFileHeader);
  w.Number(v.system);
  w.Number(v.port);
  w.Line(v.usbsAddress);
  w.Line(v.capiDll);
  w.Number(v.capiController);
  w.Number(v.baudRate);
  w.Number(v.ipAddress);
  w.Number(v.ipPort);
  w.Number(v.passwordLength);
  w.Line(v.password);
  w.Line(v.amhostPassword);
  for (std::uint32_t n : {v.checkInterval, v.checkTimeOut, v.garbage, v.establishCsta,
                          v.maxInvokeTimeOut, v.transmissionInterval, v.skivlo}) {
    w.Number(n);
  }
  for (const std::string* text : {&v.trunkLow, &v.trunkHigh, &v.mohRcaLow, &v.mohRcaHigh}) {
    w.Line(*text);
  }
  w.Number(v.rcaByIndex);
  w.Number(v.syncPort);
  w.Line(v.cstaUser);
  w.Number(v.trace);
  // These two lines move all that follow, so a file has to be imported in the mode it was exported
  // in.
  if (registryMode) {
    w.Line(v.stationId);
    w.Line(v.stationName);
  }
  w.Number(v.morvaVostrim);
  w.Number(Checksum(v, registryMode));
  w.Line(kConfigFileFooter);
}

// Lines as the C library's fgets gives them with a 300-byte buffer: at most 299 characters
// each, up to and with its line end; a CR LF end reads as LF.
class LineReader {
 public:
  explicit LineReader(std::FILE* file) : file_(file) {}

  bool Next(std::string* line) {
    char buffer[300];
    if (std::fgets(buffer, sizeof buffer, file_) == nullptr) return false;
    ++number_;
    line->assign(buffer, std::strlen(buffer));
    // Drops only the CR: "12\r\n" becomes "12\n".
    if (line->size() >= 2 && line->ends_with("\r\n")) line->erase(line->size() - 2, 1);
    return true;
  }
  int number() const { return number_; }

 private:
  std::FILE* file_;
  int number_ = 0;
};

File OpenForReading(const std::string& path) {
  return {std::fopen(path.c_str(), "re"), &std::fclose};
}

// Counts with LineReader, so an overlong line is split into the same pieces here as in the parse.
// *opened tells an empty file from one that could not be opened.
int CountLines(const std::string& path, bool* opened) {
  File file = OpenForReading(path);
  *opened = file != nullptr;
  if (!file) return 0;
  LineReader reader(file.get());
  for (std::string line; reader.Next(&line);) {
  }
  return reader.number();
}

// Reads the lines in order; the first missing or wrong line ends the parse.
class Parser {
 public:
  explicit Parser(std::FILE* file) : reader_(file) {}

  bool Text(std::string* value) {
    if (!reader_.Next(value)) return Missing();
    if (!value->empty()) value->pop_back();  // the line end, or the last character
    return true;
  }
  // Fails only when the line is missing; a line without digits reads as 0 and is left for the
  // checksum to catch.
  bool Number(std::uint32_t* value) {
    std::string line;
    if (!reader_.Next(&line)) return Missing();
    *value = ConfigFileNumber(line);
    return true;
  }
  // The line must be exactly this text.
  bool Expect(std::string_view expected) {
    std::string line;
    if (!Text(&line)) return false;
    return line == expected || Wrong();
  }
  bool AtEnd() {
    std::string line;
    return !reader_.Next(&line) || Wrong();
  }
  bool Wrong() {
    failedLine_ = reader_.number();
    return false;
  }
  int failedLine() const { return failedLine_; }
  int linesRead() const { return reader_.number(); }

 private:
  bool Missing() {
    failedLine_ = reader_.number() + 1;
    return false;
  }

  LineReader reader_;
  int failedLine_ = 0;
};

// The && chains read strictly in order and stop at the first failure. v is then only partly filled
// and must not be used.
bool ParseValues(Parser& p, ConfigValues& v, bool olderLayout, bool registryMode, bool* morvaRead) {
  if (!p.Expect(kConfigFileHeader)) return false;
  if (!(p.Number(&v.system) && p.Number(&v.port) && p.Text(&v.usbsAddress) && p.Text(&v.capiDll) &&
        p.Number(&v.capiController) && p.Number(&v.baudRate) && p.Number(&v.ipAddress) &&
        p.Number(&v.ipPort) && p.Number(&v.passwordLength) && p.Text(&v.password) &&
        p.Text(&v.amhostPassword) && p.Number(&v.checkInterval) && p.Number(&v.checkTimeOut) &&
        p.Number(&v.garbage) && p.Number(&v.establishCsta) && p.Number(&v.maxInvokeTimeOut) &&
        p.Number(&v.transmissionInterval) && p.Number(&v.skivlo) && p.Text(&v.trunkLow) &&
        p.Text(&v.trunkHigh) && p.Text(&v.mohRcaLow) && p.Text(&v.mohRcaHigh) &&
        p.Number(&v.rcaByIndex))) {
    return false;
  }
  // Keeps the length within 0 to 255, so 260 becomes 4. The checksum below is computed with the
  // reduced value.
  v.passwordLength %= 256;
  if (!olderLayout && !(p.Number(&v.syncPort) && p.Text(&v.cstaUser) && p.Number(&v.trace))) {
    return false;
  }
  if (registryMode && !(p.Text(&v.stationId) && p.Text(&v.stationName))) return false;
  // A missing MorvaVostrim line is let pass: the checksum line is then missing too.
  *morvaRead = p.Number(&v.morvaVostrim);
  std::uint32_t checksum = 0;
  if (!p.Number(&checksum)) return false;
  // The checksum line was the last one read, so its number is the one reported.
  if (checksum != Checksum(v, registryMode)) return p.Wrong();
  return p.Expect(kConfigFileFooter) && p.AtEnd();
}

void TakeIntoStore(provider::CXeltReg& store, const ConfigValues& v, bool olderLayout,
                   bool registryMode, bool takeMorva) {
  // Held for the whole copy, so that others who take the lock never see a half-imported store.
  std::lock_guard lock(store.m_csLock);
  store.m_byIsMorvaVostrim = takeMorva ? I32(v.morvaVostrim) : 0;
  store.m_iSystem = I32(v.system);
  store.m_iPort = I32(v.port);
  store.m_strUSBSaddr = v.usbsAddress;
  store.m_strCAPIDLL = v.capiDll;
  store.m_iCAPIcontroller = I32(v.capiController);
  store.m_iBaudRate = I32(v.baudRate);
  store.m_dwIPaddress00 = v.ipAddress;
  store.m_iIPport00 = I32(v.ipPort);
  store.m_iPassWordLength = I32(v.passwordLength);
  store.m_strPassWord = v.password;
  store.m_strAMHOSTpassword = v.amhostPassword;
  store.m_iCheckInterval = I32(v.checkInterval);
  store.m_iCheckTimeOut = I32(v.checkTimeOut);
  store.m_iGarbage = I32(v.garbage);
  store.m_iEstablishCSTA = I32(v.establishCsta);
  store.m_iMaxInvokeTimeOut = I32(v.maxInvokeTimeOut);
  store.m_iTransmissionInterval = I32(v.transmissionInterval);
  store.m_iSkivlo = I32(v.skivlo);
  store.m_strTrunkLow = v.trunkLow;
  store.m_strTrunkHigh = v.trunkHigh;
  store.m_strMOH_RCA_Low = v.mohRcaLow;
  store.m_strMOH_RCA_High = v.mohRcaHigh;
  store.m_iRCAByIndex = I32(v.rcaByIndex);
  // The older layout has no synchronisation port, user or trace: they start afresh.
  store.m_iTSPSyncPort = olderLayout ? 0 : I32(v.syncPort);
  store.m_strCSTAUser = olderLayout ? std::string() : v.cstaUser;
  store.m_iTrace = olderLayout ? 0 : I32(v.trace);
  // Outside registry mode the file has no station lines, and the store keeps the station values it
  // had.
  if (registryMode) {
    store.m_strStationID = v.stationId;
    store.m_strStationName = v.stationName;
  }
}

}  // namespace

// Skips leading white space, takes one sign and then digits up to the first other character: "
// 42abc" gives 42, an empty text 0.
std::uint32_t ConfigFileNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint64_t value = 0;
  bool overflow = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
    // Staying at the limit keeps the next step, at most 42949672959, well within 64 bits however
    // many digits follow.
    if (value > 0xFFFFFFFFu) {
      overflow = true;
      value = 0xFFFFFFFFu;
    }
  }
  // The sign no longer counts after an overflow: "-99999999999" also gives 4294967295.
  if (overflow) return 0xFFFFFFFFu;
  const auto magnitude = static_cast<std::uint32_t>(value);
  return negative ? 0u - magnitude : magnitude;
}

// The lock covers only the copying, not the slow file work. Returns 1 or -1, as ShowExportResult
// expects.
int CSettings::exportConfig(const std::string& path) {
  const bool registryMode = CGenFuncs::IsRegistryMode();
  ConfigValues values;
  {
    std::lock_guard lock(Store().m_csLock);
    values = ValuesOf(Store());
  }
  Writer writer;
  WriteValues(writer, values, registryMode);
  return ReplaceOwnerOnly(path, writer.text()) ? 1 : -1;
}

// Returns 1 when done, -1 if the file cannot be opened and -2 if its content is wrong. *line is
// set only for -2, and line may be null. The store is touched only after the whole file has been
// parsed and checked.
int CSettings::importConfig(const std::string& path, int* line) {
  bool opened = false;
  const int lineCount = CountLines(path, &opened);
  if (!opened) return -1;
  const bool registryMode = CGenFuncs::IsRegistryMode();
  // The layout is told by length: without the three lines for port, user and trace a file has 27
  // lines, or 29 in registry mode.
  const bool olderLayout = lineCount < 30;
  // In registry mode the value is read to keep the position, but the store gets 0.
  const bool morvaAllowed = !registryMode && lineCount > 26;
  File file = OpenForReading(path);
  if (!file) return -1;
  Parser parser(file.get());
  ConfigValues values;
  bool morvaRead = false;
  if (!ParseValues(parser, values, olderLayout, registryMode, &morvaRead)) {
    if (line != nullptr) *line = parser.failedLine();
    return -2;
  }
  TakeIntoStore(Store(), values, olderLayout, registryMode, morvaAllowed && morvaRead);
  platform::OutputDebugString("Xelt_3rd_UI: bConfigChanged, importConfig\n");
  return 1;
}

}  // namespace korvane::provider_ui
