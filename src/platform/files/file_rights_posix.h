#pragma once

#include <string>
#include <sys/stat.h>

// What a replaced file's rights are: the new file gets them before it takes
// the old one's name, and never gives anyone more than the old one did.
namespace platform {

// Gives the new file open as |fd| the owner, group, permission bits, access
// ACL and "user." attributes (the superuser's "trusted." ones too) of
// |previous|, the file at |previous_path|.
// An ACL the directory's default gave the new file goes when the old file
// had none. False, with the system's |code|, when the old file's ACL could
// not be given: the rights would then differ.
bool take_rights_of(int fd, const std::string& previous_path, const struct stat& previous,
                    int& code);

}  // namespace platform
