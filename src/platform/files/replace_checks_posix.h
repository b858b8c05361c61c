#pragma once

#include <string>
#include <sys/stat.h>

// What would refuse the last step of a run, the new file taking the old
// one's name, asked of the system before anything is generated.
namespace platform {

struct FileAttributes {
  bool append_only = false;  // chattr +a
  bool immutable = false;    // chattr +i
  bool mount_point = false;  // something mounted on the name (mount --bind)
};

// The file's attributes, where the file system has them; none elsewhere.
// Asked without opening the file.
FileAttributes attributes_of(const std::string& path);

// Whether another user's |file| in |directory| may not be replaced by this
// process: in a directory with the sticky bit, only the file's or the
// directory's owner may.
bool sticky_keeps_from_replacing(const struct stat& directory, const struct stat& file);

}  // namespace platform
