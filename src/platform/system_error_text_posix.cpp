#include "platform/system_error_text.h"

#include <charconv>
#include <clocale>
#include <cstring>
#include <locale.h>

#include "platform/display_text.h"

namespace platform {

namespace {

// The user's messages in the user's character set: the same LC_CTYPE that
// the console's output follows, so the text needs no further conversion.
locale_t user_messages() {
  static const locale_t user = [] {
    locale_t made = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    return made ? made : newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }();
  return user;
}

}  // namespace

std::string system_error_text(int code) {
  locale_t user = user_messages();
  const char* text = user ? strerror_l(code, user) : nullptr;
  if (text && *text) return shown_name(text);
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, code).ptr;
  return "erreur " + std::string(digits, end);
}

}  // namespace platform
