#include "platform/user_output.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <string>
#include <unistd.h>

#include "platform/display_text.h"

namespace platform {

namespace {

enum class Charset { utf8, latin1, ascii };

// The terminal's character set, as the form sees it: the same category, so
// that the lines printed after the form come in the form's letters.
Charset terminal_charset() {
  static const Charset charset = [] {
    // Only the character-type category: numbers never follow the locale.
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (std::strcmp(codeset, "UTF-8") == 0) return Charset::utf8;
    if (std::strcmp(codeset, "ISO-8859-1") == 0 || std::strcmp(codeset, "ISO-8859-15") == 0)
      return Charset::latin1;
    return Charset::ascii;
  }();
  return charset;
}

bool write_all(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool write_text(int fd, std::string_view latin1) {
  switch (terminal_charset()) {
    case Charset::latin1: return write_all(fd, display_as_latin1(latin1));
    // A terminal of the C locale shows no accents (the form used stand-ins
    // there too); a pipe or a file gets UTF-8, as ever.
    case Charset::ascii:
      if (isatty(fd) == 1) return write_all(fd, display_as_ascii(latin1));
      break;
    case Charset::utf8: break;
  }
  return write_all(fd, display_as_utf8(latin1));
}

}  // namespace

bool write_error_text(std::string_view latin1) { return write_text(STDERR_FILENO, latin1); }

bool write_error_text_without_allocating(std::initializer_list<std::string_view> latin1) noexcept {
  char shown[512];
  std::size_t length = 0;
  const bool as_latin1 = terminal_charset() == Charset::latin1;
  for (std::string_view piece : latin1) {
    for (unsigned char byte : piece) {
      if (length + 2 > sizeof shown) break;
      if (byte < 0x80 || as_latin1) {
        shown[length++] = static_cast<char>(byte);
      } else {
        shown[length++] = static_cast<char>(0xC0 | (byte >> 6));
        shown[length++] = static_cast<char>(0x80 | (byte & 0x3F));
      }
    }
  }
  return write_all(STDERR_FILENO, std::string_view(shown, length));
}
bool write_output_text(std::string_view latin1) { return write_text(STDOUT_FILENO, latin1); }
bool write_output_bytes(std::string_view utf8) { return write_all(STDOUT_FILENO, utf8); }
bool error_stream_is_terminal() { return isatty(STDERR_FILENO) == 1; }
bool output_stream_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

int error_stream_columns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace platform
