#include "platform/files/file_rights_posix.h"

#include "platform/files/temporary_file_posix.h"

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Where the kernel keeps a file's access ACL, in its own binary form, which
// goes from one file to another unchanged.
constexpr char access_acl[] = "system.posix_acl_access";
constexpr char user_namespace[] = "user.";
constexpr char trusted_namespace[] = "trusted.";

bool starts_with(const char* name, const char* prefix) {
  return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

bool attribute_value(const std::string& path, const char* name, std::vector<char>& value) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    ssize_t size = getxattr(path.c_str(), name, nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    size = getxattr(path.c_str(), name, value.data(), value.size());
    if (size >= 0) {
      value.resize(static_cast<std::size_t>(size));
      return true;
    }
    if (errno != ERANGE) return false;  // it grew meanwhile: ask again
  }
  return false;
}

// The "user." attributes are the user's data about the file: kept where
// they can be read, as a copy would keep them. The "trusted." ones too, for
// the superuser: only it sees and sets them, as a copy that keeps all does.
void copy_user_attributes(int fd, const std::string& path) {
  ssize_t size = listxattr(path.c_str(), nullptr, 0);
  if (size <= 0) return;
  std::vector<char> names(static_cast<std::size_t>(size));
  size = listxattr(path.c_str(), names.data(), names.size());
  if (size <= 0) return;
  std::vector<char> value;
  for (const char* name = names.data(); name < names.data() + size;
       name += std::strlen(name) + 1) {
    if (!starts_with(name, user_namespace) && !starts_with(name, trusted_namespace)) continue;
    // The temporary's own mark is never taken from the old file.
    if (std::strcmp(name, temporary_file::mark_attribute) == 0) continue;
    if (attribute_value(path, name, value))
      (void)fsetxattr(fd, name, value.data(), value.size(), 0);
  }
}

}  // namespace

bool take_rights_of(int fd, const std::string& previous_path, const struct stat& previous,
                    int& code) {
  mode_t mode = previous.st_mode & 07777;
  // The owner first: changing it clears the set-id bits. Where the owner or
  // the group cannot be kept, the file is someone else's: its set-id bit
  // goes, and a group that is not the old one gets no more than others did.
  bool owner_kept = fchown(fd, previous.st_uid, previous.st_gid) == 0;
  bool group_kept = owner_kept || fchown(fd, static_cast<uid_t>(-1), previous.st_gid) == 0;
  if (!owner_kept) mode &= ~static_cast<mode_t>(S_ISUID);
  if (!group_kept) {
    mode &= ~static_cast<mode_t>(S_ISGID);
    mode_t others_as_group = static_cast<mode_t>((mode & S_IRWXO) << 3);
    mode = (mode & ~static_cast<mode_t>(S_IRWXG)) | (mode & others_as_group);
  }

  std::vector<char> acl;
  if (group_kept && attribute_value(previous_path, access_acl, acl)) {
    if (fsetxattr(fd, access_acl, acl.data(), acl.size(), 0) != 0) {
      code = errno;
      return false;
    }
  } else if (fremovexattr(fd, access_acl) != 0 && errno != ENODATA && errno != ENOTSUP) {
    code = errno;
    return false;
  }
  // With an ACL, the group bits are its mask: the old file's bits give the
  // old mask back.
  if (fchmod(fd, mode) != 0) {
    code = errno;
    return false;
  }
  copy_user_attributes(fd, previous_path);
  return true;
}

}  // namespace platform
