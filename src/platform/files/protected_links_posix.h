#pragma once

#include <optional>
#include <string>

// The rule that keeps a link planted in a shared directory from leading a
// program to another user's file: in a sticky directory that anyone may
// write (/tmp), a symbolic link is followed only for its own owner or the
// directory's. The kernel applies it only where the administrator turned it
// on, and not to the links the program reads itself: applied here always.
namespace platform {

// The first link on the way to |path|, in any of its components and at
// every step of a chain, that the rule forbids this process to follow;
// nothing when there is none. What cannot be looked at is left to the
// calls that follow, which say why.
std::optional<std::string> forbidden_link_on_the_way(const std::string& path);

}  // namespace platform
