/*
 * Opens a serial device as a raw 8-bit line and hands its descriptor to a stream connection on the
 * event loop. The connection is created only once the line is configured, and its presence is the
 * basis for the open, write and close operations. Data and errors return through the stream
 * handler, with errors translated to Windows numbers.
 */
#include "comm_port.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <asio/posix/stream_descriptor.hpp>
#include <cerrno>
#include <cstring>

#include "bsc_engine.h"
#include "korvane/platform/trace.h"
#include "transports/asio_error_kind.h"

namespace korvane::link {

namespace {

bool Configure(int fd, unsigned speed) {
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return false;
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  // Software flow control must be off because blocks are binary: with IXON the tty would take
  // 0x13, the sum of the empty block, as XOFF and not deliver it.
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | PARMRK);
  // One byte is enough to complete a read, so a lone NAK is not held back to wait for more.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, static_cast<speed_t>(speed)) != 0 ||
      ::cfsetospeed(&tio, static_cast<speed_t>(speed)) != 0) {
    return false;
  }
  return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}
}  // namespace

CCommPort::~CCommPort() = default;

// Only exact rates from the table match, as termios wants its own constants: 9600 gives B9600,
// while 14400 gives false and leaves *speed untouched.
bool CCommPort::SpeedOf(long baudRate, unsigned* speed) {
  struct Rate {
    long baud;
    speed_t speed;
  };
  static constexpr Rate kRates[] = {
      {110, B110},       {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
      {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
      {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
  };
  for (const Rate& rate : kRates) {
    if (rate.baud == baudRate) {
      *speed = static_cast<unsigned>(rate.speed);
      return true;
    }
  }
  return false;
}

long CCommPort::ErrorOf(int errnoValue) {
  switch (errnoValue) {
    case ENOENT:
      return 2;  // ERROR_FILE_NOT_FOUND
    case EACCES:
    case EPERM:
      return 5;  // ERROR_ACCESS_DENIED
    case EBADF:
      return 6;  // ERROR_INVALID_HANDLE
    case EBUSY:
      return 170;  // ERROR_BUSY
    case ENXIO:
    case ENODEV:
      return 55;  // ERROR_DEV_NOT_EXIST
    case ENOTTY:
      return 1;  // ERROR_INVALID_FUNCTION: not a serial device
    case EINVAL:
      return 87;  // ERROR_INVALID_PARAMETER
    case EIO:
      return bsc::kErrorIoDevice;
    default:
      return 31;  // ERROR_GEN_FAILURE
  }
}

long CCommPort::ErrorOf(const std::error_code& error) {
  // A stream that ends is reported like EIO, as 1117. Below, only a system error's value is read
  // as an errno; other categories number their errors differently and become 31.
  if (IsEndOfStream(error)) return bsc::kErrorIoDevice;
  if (IsSystemError(error)) return ErrorOf(error.value());
  return 31;
}

long CCommPort::Open(const std::string& devicePath, const CommSettings& settings) {
  if (IsOpen()) return kErrorAlreadyInitialized;
  unsigned speed = 0;
  if (!SpeedOf(settings.baudRate, &speed)) return 87;  // ERROR_INVALID_PARAMETER
  // O_NONBLOCK keeps the open from waiting for a carrier signal.
  int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return ErrorOf(errno);
  // The port is ours alone while the link is open.
  if (::ioctl(fd, TIOCEXCL) != 0 || !Configure(fd, speed)) {
    // Taken before close, which may overwrite errno.
    long error = ErrorOf(errno);
    ::close(fd);
    return error;
  }
  int dtr = TIOCM_DTR;
  if (::ioctl(fd, TIOCMBIS, &dtr) != 0) {
    // Pseudo-terminals have no modem lines; a real port that refuses is worth a note too.
    platform::OutputDebugString("Asn1.V24: DTR cannot be raised on " + devicePath + ": " +
                                std::strerror(errno) + "\n");
  }
  ::tcflush(fd, TCIOFLUSH);
  asio::posix::stream_descriptor stream(loop_.context());
  std::error_code error;
  stream.assign(fd, error);
  // Until assign succeeds the descriptor still belongs to this function and has to be closed by
  // hand; afterwards the stream owns it.
  if (error) {
    ::close(fd);
    return ErrorOf(error);
  }
  connection_.emplace(loop_, std::move(stream), static_cast<platform::StreamHandler&>(*this));
  return 0;
}

void CCommPort::Close() { connection_.reset(); }

bool CCommPort::Write(const std::uint8_t* data, long length, long* error) {
  if (!IsOpen()) {
    *error = 6;  // ERROR_INVALID_HANDLE
    return false;
  }
  if (WritePending()) {
    *error = bsc::kErrorNotReady;
    return false;
  }
  connection_->Write(std::span<const std::uint8_t>(data, static_cast<std::size_t>(length)));
  return true;
}

platform::DataResult CCommPort::OnData(std::span<const std::uint8_t> bytes) {
  OnReadComplete(bytes.data(), bytes.size());
  // All bytes count as used, even in the middle of a block, because the engine keeps partial
  // blocks itself.
  return platform::DataResult::Used(bytes.size());
}

}  // namespace korvane::link
