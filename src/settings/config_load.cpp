/*
 * Turns a configuration file into a Config or a refusal message. The file passes a fixed order of
 * checks: it opens, is a regular file, has acceptable rights and fits the size limit; only then
 * does the parser see its bytes. A missing file or an unknown place gives an empty configuration
 * without an error, so callers tell a refusal by the absent config.
 */
#include "settings/config_load.h"

#include "platform/display_text.h"
#include "platform/files/input_file.h"
#include "settings/config_parser.h"
#include "settings/config_rights.h"
#include "text/latin1_literal.h"

namespace settings {

namespace {

enum class Reading { read, too_large, failed };

// The whole file, or too_large once it holds more than |largest_bytes|.
Reading read_whole(platform::InputFile& file, std::size_t largest_bytes, std::string& bytes,
                   std::string& reason) {
  // One byte of room beyond the limit tells a full file from one too large: with a limit of 4, a
  // file of 4 bytes ends at a read of none, while a fifth byte fills the buffer and is refused.
  bytes.assign(largest_bytes + 1, '\0');
  std::size_t total = 0;
  while (total < bytes.size()) {
    std::size_t got = 0;
    // A read may give fewer bytes than asked; only a read of none means the end.
    if (!file.read(bytes.data() + total, bytes.size() - total, got, reason))
      return Reading::failed;
    if (got == 0) break;
    total += got;
  }
  if (total > largest_bytes) return Reading::too_large;
  bytes.resize(total);
  return Reading::read;
}

}  // namespace

ConfigLoad load_config_file(const ConfigPlace& place, const std::optional<std::string>& home) {
  const std::string shown = platform::shown_name(place.shown);
  platform::InputFile file;
  std::string reason;
  // Others may write it meanwhile: the rights below refuse such a file.
  if (!file.open(place.path, {.follow_last_link = true, .others_may_write = true}, reason)) {
    if (file.was_missing()) {
      Config empty;
      empty.shown_file = place.shown;
      return {empty, {}};
    }
    return {std::nullopt, shown + ": lecture impossible: " + reason};
  }
  // Checked before the rights and before any read, so a folder or a pipe gets this message
  // whatever its mode.
  if (file.facts().kind != platform::FileKind::regular)
    return {std::nullopt, shown + ": ce n'est pas un fichier ordinaire"};
  if (std::string refusal = config_rights_refusal(file.facts().writers, place.shown, place.path);
      !refusal.empty())
    return {std::nullopt, refusal};
  std::string bytes;
  switch (read_whole(file, largest_config_bytes, bytes, reason)) {
    case Reading::too_large:
      return {std::nullopt, shown + ": trop gros pour un fichier de configuration (plus de " +
                                std::to_string(largest_config_bytes / 1024) + " Kio)"};
    case Reading::failed:
      return {std::nullopt, shown + ": lecture impossible: " + reason};
    case Reading::read:
      break;
  }
  ConfigParse parse = parse_config(bytes, place.shown, home);
  return {std::move(parse.config), std::move(parse.error)};
}

ConfigLoad load_config() {
  std::optional<ConfigPlace> place = config_place();
  if (!place) return {Config{}, {}};
  return load_config_file(*place, home_folder());
}

}  // namespace settings
