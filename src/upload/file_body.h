#pragma once

#include <cstdint>
#include <string>

#include "upload/http_exchange.h"
#include "upload/source_file.h"

namespace upload {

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
