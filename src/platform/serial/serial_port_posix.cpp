#include "platform/serial/serial_port.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/serial/port_holder_posix.h"
#include "platform/serial/serial_lock_posix.h"
#include "platform/stop_wake_posix.h"
#include "platform/system_error_text.h"

namespace platform {

struct SerialPort::State {
  std::string name;
  int fd = -1;
  SerialLock lock;
  // The driver's low latency was asked by us: given back on close.
  bool low_latency_set = false;
  // Standard input hung up (a closed terminal): it would wake every wait.
  bool console_gone = false;
};

SerialPort::SerialPort() : state_(std::make_unique<State>()) {}

SerialPort::~SerialPort() { close(); }

namespace {

// A USB-serial adapter holds what it received up to its latency timer (16 ms
// on many) before passing it on: each reply would wait that long. Where the
// driver has no such setting (a pseudo-terminal), nothing is changed.
bool ask_low_latency(int fd) {
  struct serial_struct serial {};
  if (ioctl(fd, TIOCGSERIAL, &serial) != 0 || (serial.flags & ASYNC_LOW_LATENCY)) return false;
  serial.flags |= ASYNC_LOW_LATENCY;
  return ioctl(fd, TIOCSSERIAL, &serial) == 0;
}

void give_low_latency_back(int fd) {
  struct serial_struct serial {};
  if (ioctl(fd, TIOCGSERIAL, &serial) != 0) return;
  serial.flags &= ~ASYNC_LOW_LATENCY;
  ioctl(fd, TIOCSSERIAL, &serial);
}

}  // namespace

void SerialPort::close() {
  if (state_->fd >= 0 && state_->low_latency_set) give_low_latency_back(state_->fd);
  state_->low_latency_set = false;
  if (state_->fd >= 0) ::close(state_->fd);
  state_->fd = -1;
  state_->lock.release();
}

bool SerialPort::is_open() const { return state_->fd >= 0; }
const std::string& SerialPort::name() const { return state_->name; }

namespace {

PortFailure failed(PortStep step, const std::string& name, int code) {
  return {step, name, system_error_text(code)};
}

// The device the name ends at, through its links (/dev/serial/by-id/...).
bool resolve_device(const std::string& name, std::string& device, PortFailure& failure) {
  char resolved[PATH_MAX];
  if (!realpath(name.c_str(), resolved)) {
    if (errno == ENOENT || errno == ENOTDIR)
      failure = {PortStep::missing, name};
    else
      failure = failed(PortStep::unreachable, name, errno);
    return false;
  }
  device = resolved;
  return true;
}

bool is_own_terminal(const struct stat& port) {
  for (int fd : {0, 1, 2}) {
    struct stat mine {};
    if (isatty(fd) && fstat(fd, &mine) == 0 && S_ISCHR(mine.st_mode) &&
        mine.st_rdev == port.st_rdev)
      return true;
  }
  return false;
}

bool check_kind(const std::string& name, const std::string& device, PortFailure& failure) {
  struct stat status {};
  if (stat(device.c_str(), &status) != 0) {
    failure = failed(PortStep::unreachable, name, errno);
    return false;
  }
  if (!S_ISCHR(status.st_mode)) {
    failure = {PortStep::not_a_device, name};
    failure.kind = S_ISDIR(status.st_mode)    ? PortFileKind::directory
                   : S_ISFIFO(status.st_mode) ? PortFileKind::fifo
                   : S_ISREG(status.st_mode)  ? PortFileKind::regular_file
                                              : PortFileKind::special;
    return false;
  }
  if (is_own_terminal(status)) {
    failure = {PortStep::own_terminal, name};
    return false;
  }
  return true;
}

// The modes of a raw 8N1 port without flow control, in either structure.
template <typename Modes>
void make_raw(Modes& modes) {
  modes.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                     IXOFF | IXANY | INPCK);
  modes.c_oflag &= ~OPOST;
  modes.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  modes.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
  modes.c_cflag |= CS8 | CREAD | CLOCAL | HUPCL;
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
}

// The classic call knows only the rates that have a constant.
speed_t rate_constant(int baud) {
  struct Rate {
    int baud;
    speed_t constant;
  } const rates[] = {{9600, B9600},     {19200, B19200},     {38400, B38400},
                     {57600, B57600},   {115200, B115200},   {230400, B230400},
                     {460800, B460800}, {500000, B500000},   {921600, B921600},
                     {1000000, B1000000}};
  for (const Rate& rate : rates)
    if (rate.baud == baud) return rate.constant;
  return 0;
}

// Where the kernel's call for any rate is missing (an emulator that does
// not pass it on): the classic call, for the rates it has.
bool configure_classic(int fd, const std::string& name, int baud, PortFailure& failure) {
  PortFailure refused{PortStep::rate_unknown, name};
  refused.baud = baud;
  speed_t constant = rate_constant(baud);
  struct termios modes {};
  if (constant == 0) {
    failure = refused;
    return false;
  }
  if (ioctl(fd, TCGETS, &modes) != 0) {
    failure = failed(PortStep::settings_refused, name, errno);
    return false;
  }
  make_raw(modes);
  modes.c_cflag |= constant;
  struct termios set {};
  if (ioctl(fd, TCSETS, &modes) != 0 || ioctl(fd, TCGETS, &set) != 0 ||
      (set.c_cflag & CBAUD) != constant) {
    failure = refused;
    return false;
  }
  return true;
}

// Raw 8N1, no flow control, the rate set through the kernel's call that
// takes any number of bits a second (250000 has no B constant).
bool configure(int fd, const std::string& name, int baud, PortFailure& failure) {
  struct termios2 modes {};
  if (ioctl(fd, TCGETS2, &modes) != 0) {
    if (errno == ENOSYS || errno == ENOTTY || errno == EINVAL) {
      if (!configure_classic(fd, name, baud, failure)) return false;
      ioctl(fd, TCFLSH, TCIOFLUSH);
      return true;
    }
    failure = failed(PortStep::settings_refused, name, errno);
    return false;
  }
  make_raw(modes);
  modes.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  modes.c_ispeed = static_cast<speed_t>(baud);
  modes.c_ospeed = static_cast<speed_t>(baud);
  if (ioctl(fd, TCSETS2, &modes) != 0) {
    failure = failed(PortStep::rate_refused, name, errno);
    failure.baud = baud;
    return false;
  }
  // Drivers round what they cannot do, or ignore it: read the rate back.
  struct termios2 set {};
  if (ioctl(fd, TCGETS2, &set) != 0 || set.c_ospeed != static_cast<speed_t>(baud)) {
    failure = {PortStep::rate_refused, name};
    failure.baud = baud;
    return false;
  }
  ioctl(fd, TCFLSH, TCIOFLUSH);
  return true;
}

}  // namespace

bool SerialPort::open(const std::string& name, int baud, PortFailure& failure) {
  state_->name = name;
  failure = {};
  std::string device;
  if (!resolve_device(name, device, failure) || !check_kind(name, device, failure))
    return false;
  if (!state_->lock.take(device, name, failure)) return false;

  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int code = errno;
    if (code == EACCES || code == EPERM)
      failure = {PortStep::no_permission, name};
    else if (code == EBUSY)
      failure = {PortStep::locked, name};
    else if (code == ENOENT || code == ENXIO || code == ENODEV)
      failure = {PortStep::gone_when_opened, name};
    else
      failure = failed(PortStep::open_failed, name, code);
    state_->lock.release();
    return false;
  }
  // Printer hosts hold their port with flock() and no lock file: before
  // anything else, since a new rate alone breaks another host's link.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    failure = {PortStep::locked, name};
    failure.holder_pid = flock_holder(device);
    failure.holder_name = process_name(static_cast<pid_t>(failure.holder_pid));
    ::close(fd);
    state_->lock.release();
    return false;
  }
  if (!isatty(fd)) {
    failure = {PortStep::not_a_terminal, name};
    ::close(fd);
    state_->lock.release();
    return false;
  }
  // Against a second program that would open it (root is not stopped by
  // this: the lock is what counts).
  ioctl(fd, TIOCEXCL);
  if (!configure(fd, name, baud, failure)) {
    ::close(fd);
    state_->lock.release();
    return false;
  }
  state_->low_latency_set = ask_low_latency(fd);
  state_->fd = fd;
  return true;
}

bool SerialPort::write_all(const char* bytes, std::size_t length, PortFailure& failure) {
  // A port without flow control drains at its rate: a write that cannot
  // go on for this long means the device is gone.
  constexpr int stalled_write_ms = 10000;
  while (length > 0) {
    ssize_t written = ::write(state_->fd, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      pollfd port{state_->fd, POLLOUT, 0};
      int ready = poll(&port, 1, stalled_write_ms);
      if (ready < 0 && errno == EINTR) continue;
      if (ready > 0 && !(port.revents & (POLLERR | POLLHUP))) continue;
      failure = {PortStep::write_stalled, state_->name};
      return false;
    }
    failure = failed(PortStep::write_failed, state_->name, errno);
    return false;
  }
  return true;
}

SerialPort::ReadStatus SerialPort::read_some(char* buffer, std::size_t capacity,
                                             std::size_t& length, int timeout_ms,
                                             bool watch_console, PortFailure& failure) {
  length = 0;
  pollfd watched[3] = {{state_->fd, POLLIN, 0}, {stop_wake_descriptor(), POLLIN, 0},
                       {watch_console && !state_->console_gone ? 0 : -1, POLLIN, 0}};
  int ready = poll(watched, 3, timeout_ms);
  if (ready < 0) {
    if (errno == EINTR) return ReadStatus::woken;
    failure = failed(PortStep::wait_failed, state_->name, errno);
    return ReadStatus::failed;
  }
  if (ready == 0) return ReadStatus::timeout;
  if (watched[0].revents & (POLLIN | POLLERR | POLLHUP)) {
    ssize_t got = ::read(state_->fd, buffer, capacity);
    if (got > 0) {
      length = static_cast<std::size_t>(got);
      return ReadStatus::data;
    }
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return ReadStatus::woken;
    // An unplugged adapter reads as an end or as EIO.
    if (got == 0 || errno == EIO || errno == ENXIO || errno == ENODEV)
      return ReadStatus::closed;
    failure = failed(PortStep::read_failed, state_->name, errno);
    return ReadStatus::failed;
  }
  if (watched[1].revents) drain_stop_wake();
  // A hung-up terminal stays readable (reads give nothing) and would wake
  // every wait: from then on it is not watched, whatever keys it kept.
  if (watched[2].revents & (POLLHUP | POLLERR | POLLNVAL)) state_->console_gone = true;
  return ReadStatus::woken;
}

}  // namespace platform
