#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// A file read from its start to its end, through the system's own calls.
// Whatever fails comes back as the system's reason (system_error_text); what
// the program makes of a kind or a right is its callers' business.
namespace platform {

enum class FileKind { regular, directory, fifo, device, other };

// Who may change a file, where the system keeps an owner and mode bits.
struct FileWriters {
  bool owned_by_caller = false;  // the effective user's own
  bool owned_by_root = false;
  bool group_may_write = false;
  bool others_may_write = false;
};

// What the system says of the file opened (not of its name: nothing can
// swap it between the two).
struct InputFileFacts {
  FileKind kind = FileKind::other;
  std::uint64_t size_bytes = 0;  // a regular file's; 0 for any other kind
  // Whether the file's mode lets its group or others read it; none where the
  // system has no such bits (Windows: its ACL decides).
  std::optional<bool> group_or_others_may_read;
  // None where the system keeps no such bits (Windows).
  std::optional<FileWriters> writers;
};

struct InputFileRules {
  // False: a symbolic link (a reparse point on Windows) as the last part of
  // the path is refused.
  bool follow_last_link = true;
  // Whether others may write the file while it is open: Windows keeps them
  // out otherwise; other systems never do.
  bool others_may_write = false;
};

class InputFile {
 public:
  InputFile();
  InputFile(InputFile&&) noexcept;
  InputFile& operator=(InputFile&&) noexcept;
  ~InputFile();

  // |path| is UTF-8 on Windows, the system's own bytes elsewhere. The open
  // never waits (a pipe without a writer, a port without its carrier) and
  // never makes a terminal the process's own; reads wait as the kind does.
  bool open(const std::string& path, const InputFileRules& rules, std::string& reason);
  // After a failed open: nothing is at the path (or a folder on its way is
  // missing), as opposed to a file that is there but cannot be opened.
  bool was_missing() const { return missing_; }
  bool is_open() const;
  const InputFileFacts& facts() const;
  // At most |most| bytes; |got| is 0 at the end.
  bool read(char* into, std::size_t most, std::size_t& got, std::string& reason);
  // Back to the first byte; fails on a pipe or a terminal.
  bool rewind(std::string& reason);
  void close();

  struct State;

 private:
  std::unique_ptr<State> state_;
  InputFileFacts facts_;
  bool missing_ = false;
};

}  // namespace platform
