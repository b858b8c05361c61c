/*
 * Drives a Windows serial port through one synchronous handle and lists the ports the system has
 * registered. open() turns a port name into a device path, sets up the line and stores the handle
 * only once each required step has succeeded; write_all() and read_some() then work on that handle
 * until close(). Reads depend on the driver's timeouts, so the state remembers the wait last set
 * and read_some() changes it only when needed. Failures to open or write are reported through
 * PortFailure, while reads answer with a status.
 */
#include "platform/serial/serial_port.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

#include "platform/stop_signals_win32.h"
#include "platform/wide_text_win32.h"

namespace platform {

// INVALID_HANDLE_VALUE in |handle| is the one mark of a closed port; is_open() and close() both go
// by it.
struct SerialPort::State {
  std::string name;
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD read_wait_ms = 0;  // the constant of the timeouts now set
};

SerialPort::SerialPort() : state_(std::make_unique<State>()) {}

SerialPort::~SerialPort() { close(); }

void SerialPort::close() {
  if (state_->handle != INVALID_HANDLE_VALUE) CloseHandle(state_->handle);
  // Makes a second close(), or the destructor after one, do nothing.
  state_->handle = INVALID_HANDLE_VALUE;
}

bool SerialPort::is_open() const { return state_->handle != INVALID_HANDLE_VALUE; }
const std::string& SerialPort::name() const { return state_->name; }

namespace {

// COM3 or \\.\COM3, any case, as the device path \\.\COM3 (the only form
// that reaches COM10 and above).
bool device_path(const std::string& name, std::wstring& path) {
  std::string rest = name;
  if (rest.size() > 4 && rest.compare(0, 4, "\\\\.\\") == 0) rest = rest.substr(4);
  // "COM" and one to three digits: COM3 has 4 characters, COM256 has 6.
  if (rest.size() < 4 || rest.size() > 6) return false;
  std::string prefix = rest.substr(0, 3);
  std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (prefix != "COM") return false;
  for (std::size_t i = 3; i < rest.size(); ++i)
    if (rest[i] < '0' || rest[i] > '9') return false;
  // Refuses COM0 and also leading zeros, as in COM03.
  if (rest[3] == '0') return false;
  path = L"\\\\.\\" + wide_from_utf8("COM" + rest.substr(3));
  return true;
}

// A port's failure carries the error's number, which its message shows.
PortFailure failed(PortStep step, const std::string& name, DWORD code) {
  PortFailure failure{step, name};
  failure.system_code = code;
  return failure;
}

bool set_read_wait(HANDLE handle, DWORD wait_ms) {
  // Returns at once what is there; waits up to |wait_ms| for a first byte.
  COMMTIMEOUTS timeouts {};
  // With both of these at MAXDWORD, the driver waits for a first byte only if the constant is
  // above 0 and below MAXDWORD.
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
  timeouts.ReadTotalTimeoutConstant = wait_ms;
  // The multiplier stays 0, so each WriteFile gets 10 seconds whatever its length.
  timeouts.WriteTotalTimeoutConstant = 10000;
  return SetCommTimeouts(handle, &timeouts) != 0;
}

}  // namespace

bool SerialPort::open(const std::string& name, int baud, PortFailure& failure) {
  // Set before any check, so name() gives the last name tried even when opening fails.
  state_->name = name;
  failure = {};
  std::wstring path;
  if (!device_path(name, path)) {
    failure = {PortStep::not_a_port_name, name};
    return false;
  }
  // No sharing: a second program is refused while this one holds it.
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
      failure = {PortStep::missing, name};
    else if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION)
      failure = {PortStep::in_use, name};
    else
      failure = failed(PortStep::open_failed, name, code);
    return false;
  }
  DCB control {};
  control.DCBlength = sizeof control;
  // Starts from the driver's present settings, so that the fields not set below keep their values.
  if (!GetCommState(handle, &control)) {
    // The error is read before CloseHandle, which could replace it.
    failure = failed(PortStep::settings_refused, name, GetLastError());
    CloseHandle(handle);
    return false;
  }
  control.BaudRate = static_cast<DWORD>(baud);
  control.ByteSize = 8;
  control.Parity = NOPARITY;
  control.StopBits = ONESTOPBIT;
  control.fBinary = TRUE;
  control.fParity = FALSE;
  control.fOutxCtsFlow = FALSE;
  control.fOutxDsrFlow = FALSE;
  control.fDsrSensitivity = FALSE;
  // Without XON/XOFF, the bytes 0x11 and 0x13 pass as ordinary data in both directions.
  control.fOutX = FALSE;
  control.fInX = FALSE;
  control.fNull = FALSE;
  // Otherwise a line error would stop all reads and writes until ClearCommError is called.
  control.fAbortOnError = FALSE;
  control.fDtrControl = DTR_CONTROL_ENABLE;
  control.fRtsControl = RTS_CONTROL_ENABLE;
  if (!SetCommState(handle, &control)) {
    failure = {PortStep::rate_refused, name};
    failure.baud = baud;
    CloseHandle(handle);
    return false;
  }
  if (!set_read_wait(handle, 100)) {
    failure = failed(PortStep::settings_refused, name, GetLastError());
    CloseHandle(handle);
    return false;
  }
  // Drops what was queued before the port was set up, so the first read does not return stale
  // bytes.
  PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
  state_->handle = handle;
  // Must match the wait set above, since read_some() skips the system call when they agree.
  state_->read_wait_ms = 100;
  return true;
}

bool SerialPort::write_all(const char* bytes, std::size_t length, PortFailure& failure) {
  while (length > 0) {
    DWORD written = 0;
    // A timed-out write can succeed with 0 bytes; taking that as a failure keeps the loop from
    // running forever. Earlier parts may already have been sent.
    if (!WriteFile(state_->handle, bytes, static_cast<DWORD>(length), &written, nullptr) ||
        written == 0) {
      failure = {PortStep::write_failed, state_->name};
      return false;
    }
    // After 60 of 100 bytes, the next pass sends the remaining 40.
    bytes += written;
    length -= written;
  }
  return true;
}

SerialPort::ReadStatus SerialPort::read_some(char* buffer, std::size_t capacity,
                                             std::size_t& length, int timeout_ms,
                                             bool watch_console, PortFailure&) {
  length = 0;
  // Reads wait in slices, so that a stop request or a key ends the wait
  // within one slice.
  constexpr int slice_ms = 100;
  HANDLE console = GetStdHandle(STD_INPUT_HANDLE);
  ULONGLONG start = GetTickCount64();
  for (;;) {
    // With a timeout of 0 or less a stop request does not end the call, so one read still takes
    // place.
    if (WaitForSingleObject(stop_request_event(), 0) == WAIT_OBJECT_0 &&
        timeout_ms > 0)
      return ReadStatus::woken;
    // The key is not consumed here: the console stays signalled until its input is read.
    if (watch_console && console && console != INVALID_HANDLE_VALUE &&
        WaitForSingleObject(console, 0) == WAIT_OBJECT_0)
      return ReadStatus::woken;
    int elapsed = static_cast<int>(GetTickCount64() - start);
    int left = timeout_ms - elapsed;
    // A timeout of 250 ms waits about 100, 100, then 50. The lower bound of 1 keeps the constant
    // above 0, as the timeout mode requires.
    DWORD wait_ms = static_cast<DWORD>(std::clamp(left, 1, slice_ms));
    // If the change fails, the old value stays recorded and the next slice tries again.
    if (wait_ms != state_->read_wait_ms && set_read_wait(state_->handle, wait_ms))
      state_->read_wait_ms = wait_ms;
    DWORD got = 0;
    if (!ReadFile(state_->handle, buffer, static_cast<DWORD>(capacity), &got, nullptr))
      return ReadStatus::closed;  // an unplugged adapter fails its reads
    if (got > 0) {
      length = got;
      return ReadStatus::data;
    }
    // Checked after the read, so even a timeout of 0 picks up bytes already there.
    if (static_cast<int>(GetTickCount64() - start) >= timeout_ms) return ReadStatus::timeout;
  }
}

std::vector<FoundSerialPort> find_serial_ports(const std::string&) {
  std::vector<FoundSerialPort> found;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ,
                    &key) != ERROR_SUCCESS)
    return found;
  for (DWORD index = 0;; ++index) {
    wchar_t value_name[256];
    // Both sizes are overwritten by each call, so they are set anew for each entry; this one
    // counts characters, |data_size| bytes.
    DWORD name_length = 256;
    wchar_t data[64];
    DWORD data_size = sizeof data;
    DWORD type = 0;
    LONG status = RegEnumValueW(key, index, value_name, &name_length, nullptr, &type,
                                reinterpret_cast<BYTE*>(data), &data_size);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS || type != REG_SZ) continue;
    // Registry strings may include their terminator: COM3 stored in 10 bytes gives 5 characters,
    // and the loop below cuts it to 4.
    std::wstring port(data, data_size / sizeof(wchar_t));
    while (!port.empty() && port.back() == L'\0') port.pop_back();
    found.push_back({utf8_from_wide(port), utf8_from_wide(std::wstring(value_name, name_length))});
  }
  RegCloseKey(key);
  auto number = [](const std::string& port) {
    // Compares by number, so COM9 comes before COM10, which text order would reverse.
    return port.size() > 3 ? std::atoi(port.c_str() + 3) : 0;
  };
  std::sort(found.begin(), found.end(), [&](const FoundSerialPort& a, const FoundSerialPort& b) {
    return number(a.path) < number(b.path);
  });
  return found;
}

// Nothing to set here: open() gets its exclusive hold from the share mode of 0.
void set_serial_lock_directory(const std::string&) {}

}  // namespace platform
