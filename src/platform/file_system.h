#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The few file operations the program needs, over the system's own calls.
// Every failure comes back with a message for the user in |error|.
namespace platform {

using FileHandle = std::intptr_t;
constexpr FileHandle invalid_file = -1;

// Creates a new, empty, private file in the directory of |target| and returns
// its handle and name. Fails with a message when |target| is a directory or
// the directory cannot be written.
FileHandle create_temporary_beside(const std::string& target,
                                   std::string& temp_path, std::string& error);
bool write_all(FileHandle file, const char* bytes, std::size_t length,
               std::string& error);
// Makes the file's bytes durable and closes it.
bool sync_and_close(FileHandle file, std::string& error);
void close_quietly(FileHandle file);
// Atomically replaces |target| by |source|.
bool replace_file(const std::string& source, const std::string& target,
                  std::string& error);
void remove_file(const std::string& path);

}  // namespace platform
