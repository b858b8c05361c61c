#include "platform/display_text.h"
#include "platform/files/input_file.h"
#include "text/latin1_literal.h"
#include "upload/api_key.h"
#include "upload/file_refusals.h"

namespace upload {

bool read_key_file(const std::string& path, std::string& bytes, std::string& error) {
  platform::InputFile file;
  if (!file.open(path, {}, error)) return false;
  // Asked of the file opened, not of the name: nothing can swap it between.
  if (file.facts().kind != platform::FileKind::regular) {
    error = not_a_regular_file;
    return false;
  }
  // Where files have no such bits (Windows), who may read the file is the
  // folder's ACL's business: the user's profile is private by default.
  if (file.facts().group_or_others_may_read.value_or(false)) {
    error = "le groupe ou les autres utilisateurs peuvent lire ce fichier; il est refusé "
            "(chmod 600 "_latin1 + platform::shown_name(path) + ")";
    return false;
  }
  char buffer[largest_key_file + 1];
  std::size_t total = 0;
  while (total < sizeof buffer) {
    std::size_t got = 0;
    if (!file.read(buffer + total, sizeof buffer - total, got, error)) return false;
    if (got == 0) break;
    total += got;
  }
  if (total > largest_key_file) {
    error = key_file_too_large;
    return false;
  }
  bytes.assign(buffer, total);
  return true;
}

}  // namespace upload
