#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace upload {

// The length of a digest written in hexadecimal.
inline constexpr std::size_t sha256_hex_digits = 64;

// SHA-256 over data fed in pieces, so that a whole file is digested without
// being kept: the checksum a host verifies, and the tests' known digests.
class Sha256 {
 public:
  Sha256();
  void update(const void* data, std::size_t length);
  std::string hex_digest();  // ends the computation

 private:
  void compress(const unsigned char* block);

  std::uint32_t state_[8];
  unsigned char block_[64];
  std::size_t used_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace upload
