#pragma once

#include <string>
#include <string_view>

// A small file rewritten whole: the new bytes go to "<path>.new" beside it,
// which then takes the path's name, so that a reader (or the next run after
// a crash) finds the old content or the new one, never a part. Failures
// come back as the system's reason (system_error_text).
namespace platform {

// |durable|: the bytes and the new name reach the disk before it returns
// (the file and its folder synced), so that a power loss keeps them.
// |path| is UTF-8 on Windows, the system's own bytes elsewhere.
bool replace_small_file(const std::string& path, std::string_view content, bool durable,
                        std::string& reason);

// Creates |folder| and the folders on its way that are missing, readable
// by their owner only where the system has such rights.
bool make_folders(const std::string& folder, std::string& reason);

// |name| in |folder|, with the system's separator.
std::string path_in_folder(const std::string& folder, const std::string& name);

}  // namespace platform
