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
  // The processor's SHA instructions where it has them (several times
  // faster: the digest is computed as the file is written); the portable
  // code otherwise, or when asked, to compare them.
  enum class Way { fastest, portable };
  explicit Sha256(Way way = Way::fastest);
  void update(const void* data, std::size_t length);
  std::string hex_digest();  // ends the computation

 private:
  void compress(const unsigned char* blocks, std::size_t count);

  std::uint32_t state_[8];
  unsigned char block_[64];
  std::size_t used_ = 0;
  std::uint64_t total_ = 0;
  bool extensions_;
};

}  // namespace upload
