#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "upload/http_exchange.h"
#include "upload/sha256.h"
#include "upload/source_file.h"

namespace upload {

// The file between two texts, as a multipart body is (or a raw one, with
// both empty). Fails the read if the file's length changes under it. With
// |digest_in_after|, the file's SHA-256 is computed from the bytes as they
// are read, and written into |after| there before it goes.
class FileBody final : public BodySource {
 public:
  FileBody(std::string before, SourceFile& file, std::string after,
           std::optional<std::size_t> digest_in_after = std::nullopt);
  std::uint64_t length() const override;
  bool read(char* into, std::size_t most, std::size_t& got, std::string& error) override;

 private:
  std::string before_;
  SourceFile& file_;
  std::string after_;
  std::uint64_t file_size_;
  std::uint64_t position_ = 0;
  std::optional<std::size_t> digest_in_after_;
  Sha256 digest_;
};

}  // namespace upload
