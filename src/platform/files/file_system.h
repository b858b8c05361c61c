#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/files/target_facts.h"

// The way the print file's bytes reach their target, over the system's own
// calls. Every failure comes back in |failure|: the step, the name it
// concerns and the system's reason, for the caller to put in words.
namespace platform {

// Opened before anything is generated, so that every refusal comes first.
//
// A regular file, new or replaced (also at the end of a chain of symbolic
// links, which stay), is written to a temporary file in its directory that
// takes its place only once whole: the system's own unnamed file where it
// has one; elsewhere a named one, locked while a run owns it, that a later
// run removes once nobody owns it. A replaced file keeps its permission
// bits, its access ACL and "user." attributes ("trusted." ones too for the
// superuser; its security descriptor on Windows) and, where the system
// allows it, its owner and group; nobody gets rights the old file did not
// give.
//
// Anything else that exists (a pipe, a device, a terminal) is written in
// place, as a stream: it cannot be replaced, only fed. What would refuse
// the replacement at the end (an immutable or append-only file or
// directory, another user's file in a sticky directory) refuses the target
// when it is opened, as a read-only file does.
class TargetFile {
 public:
  TargetFile();
  TargetFile(const TargetFile&) = delete;
  TargetFile& operator=(const TargetFile&) = delete;
  ~TargetFile();  // discards whatever is not in place

  // |path| is UTF-8 on Windows, the system's own bytes elsewhere. Devices
  // are told apart without opening them: by name on Windows, by the sysfs
  // tree at |sysfs_root| elsewhere. A kind that |accepted| refuses is
  // neither opened nor created.
  bool open(const std::string& path, TargetFailure& failure,
            TargetKindAccepted accepted = any_target_kind,
            const std::string& sysfs_root = "/sys");
  bool open_standard_output(TargetFailure& failure);
  bool write(const char* bytes, std::size_t length, TargetFailure& failure);
  // Makes the bytes durable where the kind of target takes it.
  bool finish(TargetFailure& failure);
  // Puts the finished file in place; for a stream, only closes it.
  bool put_in_place(TargetFailure& failure);
  // Removes a temporary file; a stream is only closed.
  void discard();
  bool is_open() const;
  // True for a stream: bytes written are gone, there is no previous file.
  bool writes_in_place() const;
  // The device's name when the stream is one ("NUL", "/dev/null"), else empty.
  const std::string& device() const;
  // True for a file that takes the place of one that exists.
  bool replaces() const;
  // What the writes handed over so far, failed ones' part included: what a
  // stream's reader got.
  std::uint64_t bytes_delivered() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// True when |path| exists and is not a regular file (at the end of its
// links): a pipe, a device, a terminal. Such a target cannot be printed.
bool names_a_stream(const std::string& path);

// True when nothing has |path| as its name, not even a dangling link.
bool names_nothing(const std::string& path);

// For tests: whether the system's unnamed temporary files are used where the
// file system has them (the default), or always a named one.
void use_unnamed_temporaries(bool use);

}  // namespace platform
