#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace upload {

struct HostKindDescription;

// One of the kinds of printer host that the sending knows: each is one
// description (host_kind_*.cpp), listed in host_kinds.cpp.
class HostKind {
 public:
  constexpr explicit HostKind(const HostKindDescription& description)
      : description_(&description) {}
  constexpr const HostKindDescription& description() const { return *description_; }
  friend constexpr bool operator==(HostKind, HostKind) = default;

 private:
  const HostKindDescription* description_;
};

// Every known kind, in the order --help and the messages name them.
std::span<const HostKind> known_kinds();
// Their words as a refusal lists them: "octoprint, moonraker ou prusalink".
std::string known_kind_words();

// "octoprint", as --host-kind and --json write it.
std::string_view kind_word(HostKind kind);
// "OctoPrint", as messages name it.
std::string_view kind_name(HostKind kind);
std::optional<HostKind> kind_from_word(std::string_view word);

}  // namespace upload
