#pragma once

#include <string>

#include "platform/files/target_facts.h"

// The French messages about the print file's target, the same on every
// system. Names come in already marked (shown_name); |reason| is the
// system's own text for the failure, which the platform gives.
namespace front::output_file_messages {

// What a run that failed or was stopped adds of what it |left| at the
// target |name|: "; rodeza0.g n'a pas été modifié".
std::string left_note(const std::string& name, platform::TargetLeft left);

// What the user reads of a failure of the print file's target.
std::string failure_text(const platform::TargetFailure& failure);

// "<what>: <reason>", the one place where the system's text is appended.
std::string with_reason(const std::string& what, const std::string& reason);

std::string write_impossible(const std::string& reason);
std::string creation_impossible(const std::string& directory, const std::string& reason);
std::string no_free_temporary_name(const std::string& directory);
std::string opening_impossible(const std::string& name, const std::string& reason);
std::string replacing_impossible(const std::string& name, const std::string& reason);
std::string rights_not_kept(const std::string& name, const std::string& reason);
std::string link_unreadable(const std::string& name, const std::string& reason);
// A link another user planted where everyone may write: never followed.
std::string link_of_another_in_shared_directory(const std::string& name);
std::string standard_output_unusable(const std::string& reason);

std::string is_a_directory(const std::string& name);
std::string no_such_directory(const std::string& directory);

// Refusals of what the last step could not do, said before generating.
std::string file_append_only(const std::string& name);
std::string file_immutable(const std::string& name);
std::string mount_point(const std::string& name);
std::string directory_append_only(const std::string& directory);
std::string directory_immutable(const std::string& directory);
std::string owned_by_another_in_sticky_directory(const std::string& name);

// A serial port takes no file: the printer is fed line by line instead.
std::string serial_port_refused(const std::string& name);
// The console or the terminal, while it is a serial line.
std::string serial_line_terminal_refused(const std::string& name);
// Any other kind that output_target_accepted refuses.
std::string target_refused(const std::string& name);
std::string device_refused(const std::string& device, const std::string& reason);

}  // namespace front::output_file_messages
