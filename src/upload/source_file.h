#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/files/input_file.h"

namespace upload {

// The file to send, opened once: its size is taken then, and its bytes are
// read as the body goes out.
class SourceFile {
 public:
  explicit SourceFile(platform::InputFile file) : file_(std::move(file)) {}
  std::uint64_t size() const { return file_.facts().size_bytes; }
  bool read(char* into, std::size_t most, std::size_t& got, std::string& error);

 private:
  platform::InputFile file_;
};

// |path| is UTF-8 on Windows, the system's bytes elsewhere. None when it
// cannot be opened, or is not a regular file, with the reason in |error|.
std::unique_ptr<SourceFile> open_source_file(const std::string& path, std::string& error);

}  // namespace upload
