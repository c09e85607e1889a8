#include "comm_port.h"

#include <asio/post.hpp>
#include <asio/write.hpp>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "bsc_engine.h"
#include "korvane/platform/trace.h"

namespace korvane::link {

namespace {
constexpr std::size_t kReadChunk = 4096;

bool Configure(int fd, unsigned speed) {
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return false;
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | PARMRK);
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, static_cast<speed_t>(speed)) != 0 ||
      ::cfsetospeed(&tio, static_cast<speed_t>(speed)) != 0) {
    return false;
  }
  return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}
}  // namespace

CCommPort::CCommPort() : work_(asio::make_work_guard(io_)), port_(io_), reading_(kReadChunk) {}

CCommPort::~CCommPort() = default;

bool CCommPort::SpeedOf(long baudRate, unsigned* speed) {
  struct Rate {
    long baud;
    speed_t speed;
  };
  static constexpr Rate kRates[] = {
      {110, B110},       {300, B300},       {600, B600},       {1200, B1200},
      {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},
      {38400, B38400},   {57600, B57600},   {115200, B115200}, {230400, B230400},
      {460800, B460800}, {921600, B921600},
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
  if (error == asio::error::eof) return bsc::kErrorIoDevice;
  if (error.category() == asio::system_category()) return ErrorOf(error.value());
  return 31;
}

long CCommPort::Open(const std::string& devicePath, const CommSettings& settings) {
  if (port_.is_open()) return kErrorAlreadyInitialized;
  unsigned speed = 0;
  if (!SpeedOf(settings.baudRate, &speed)) return 87;  // ERROR_INVALID_PARAMETER
  int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return ErrorOf(errno);
  // The port is ours alone while the link is open.
  if (::ioctl(fd, TIOCEXCL) != 0 || !Configure(fd, speed)) {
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
  std::error_code error;
  port_.assign(fd, error);
  if (error) {
    ::close(fd);
    return ErrorOf(error);
  }
  return 0;
}

void CCommPort::Close() {
  ++generation_;
  std::error_code ignored;
  port_.close(ignored);
  writePending_ = readPending_ = false;
}

bool CCommPort::Write(const std::uint8_t* data, long length, long* error) {
  if (writePending_) {
    *error = bsc::kErrorNotReady;
    return false;
  }
  if (!port_.is_open()) {
    *error = 6;
    return false;
  }
  writing_.assign(data, data + length);
  writePending_ = true;
  unsigned generation = generation_;
  asio::async_write(port_, asio::buffer(writing_),
                    [this, generation](const std::error_code& result, std::size_t size) {
                      if (generation != generation_ || result == asio::error::operation_aborted) return;
                      writePending_ = false;
                      if (result) {
                        OnPortError(ErrorOf(result));
                      } else {
                        OnWriteComplete(size);
                      }
                    });
  return true;
}

bool CCommPort::StartRead(long* error) {
  if (!port_.is_open()) {
    *error = 6;
    return false;
  }
  if (readPending_) return true;
  readPending_ = true;
  unsigned generation = generation_;
  port_.async_read_some(asio::buffer(reading_),
                        [this, generation](const std::error_code& result, std::size_t size) {
                          if (generation != generation_ || result == asio::error::operation_aborted) return;
                          readPending_ = false;
                          if (result) {
                            OnPortError(ErrorOf(result));
                          } else {
                            OnReadComplete(reading_.data(), size);
                          }
                        });
  return true;
}

void CCommPort::Post(std::function<void()> handler) { asio::post(io_, std::move(handler)); }

void CCommPort::RunLoop() { io_.run(); }

void CCommPort::StopLoop() {
  work_.reset();
  io_.stop();
}

void CCommPort::DrainLoop() {
  Close();
  work_.reset();
  io_.restart();
  io_.poll();
}

}  // namespace korvane::link
