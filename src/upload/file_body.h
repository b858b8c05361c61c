#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "upload/http_exchange.h"

namespace upload {

// A file opened for reading, through the system's own calls.
class SourceFile {
 public:
  virtual ~SourceFile() = default;
  virtual std::uint64_t size() const = 0;
  virtual bool read(char* into, std::size_t most, std::size_t& got, std::string& error) = 0;
};

// |path| is UTF-8 on Windows, the system's bytes elsewhere. None when it
// cannot be opened, or is not a regular file, with the reason in |error|.
std::unique_ptr<SourceFile> open_source_file(const std::string& path, std::string& error);

// The file between two texts, as a multipart body is (or a raw one, with
// both empty). Fails the read if the file's length changes under it.
class FileBody final : public BodySource {
 public:
  FileBody(std::string before, SourceFile& file, std::string after);
  std::uint64_t length() const override;
  bool read(char* into, std::size_t most, std::size_t& got, std::string& error) override;

 private:
  std::string before_;
  SourceFile& file_;
  std::string after_;
  std::uint64_t file_size_;
  std::uint64_t position_ = 0;
};

}  // namespace upload
