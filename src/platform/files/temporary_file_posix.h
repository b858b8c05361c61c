#pragma once

#include <string>

// The named temporary file beside the target: a name form nobody types
// (".<target>.visor-gcode.<12 letters and digits>.tmp"), an extended
// attribute where the file system keeps them, and a lock held while a run
// owns it. Only a file that has all of these is ever removed by a later run.
namespace platform::temporary_file {

inline constexpr char mark_attribute[] = "user.visor-gcode.temporary";

// The part before the random letters, for a target called |name| in a
// directory whose names may have |name_max| bytes.
std::string prefix_for(const std::string& name, long name_max);
// Whether |entry| is exactly of the form, for this prefix.
bool has_our_form(const std::string& entry, const std::string& prefix);
std::string random_name(const std::string& prefix);

// The attribute, set on creation and taken off before the file gets the
// target's name; where the file system keeps none, the name and the lock
// alone decide.
void mark(int fd);
void unmark(int fd);

// Removes the temporaries of ours that runs killed outright left for this
// target: regular files of this user with no other name, never opened
// before that is seen. A run in progress holds the lock on its own, so it
// is never one of them; a file that anyone locks (flock, POSIX or OFD), or
// without the attribute where others have it, is not ours.
void remove_stale(int directory, const std::string& prefix);

// True while |name| in |directory| is still the file open as |fd|.
bool still_named(int directory, const std::string& name, int fd);

}  // namespace platform::temporary_file
