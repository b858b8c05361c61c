// The list of known host kinds. A new kind is its own host_kind_NAME.cpp and
// its two lines here.

#include "upload/host_kind.h"
#include "upload/host_kind_description.h"

namespace upload {

extern const HostKindDescription octoprint_kind;
extern const HostKindDescription moonraker_kind;
extern const HostKindDescription prusalink_kind;

namespace {

// In the order --help and the messages name them; the probes go by rank.
constexpr HostKind kinds[] = {
    HostKind(octoprint_kind),
    HostKind(moonraker_kind),
    HostKind(prusalink_kind),
};

}  // namespace

std::span<const HostKind> known_kinds() { return kinds; }

std::string_view kind_word(HostKind kind) { return kind.description().word; }

std::string_view kind_name(HostKind kind) { return kind.description().name; }

std::string known_kind_words() {
  std::string words;
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    if (i > 0) words += i + 1 == std::size(kinds) ? " ou " : ", ";
    words += kind_word(kinds[i]);
  }
  return words;
}

std::optional<HostKind> kind_from_word(std::string_view word) {
  for (HostKind kind : kinds)
    if (kind_word(kind) == word) return kind;
  return std::nullopt;
}

}  // namespace upload
