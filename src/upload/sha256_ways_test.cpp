// The processor's SHA instructions and the portable code give the same
// digests: the standard vectors, and every length across a few blocks fed
// in uneven pieces. Where the processor has none, both are the portable one.

#include "upload/sha256.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using Way = upload::Sha256::Way;

std::string digest_of(const std::string& data, Way way, std::size_t piece) {
  upload::Sha256 digest(way);
  for (std::size_t at = 0; at < data.size(); at += piece)
    digest.update(data.data() + at, std::min(piece, data.size() - at));
  return digest.hex_digest();
}

TEST(Sha256Ways, StandardVectors) {
  struct Case {
    std::string data;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.size());
    for (Way way : {Way::fastest, Way::portable}) {
      EXPECT_EQ(digest_of(c.data, way, 1 << 20), c.digest);
      EXPECT_EQ(digest_of(c.data, way, 47), c.digest);  // a line at a time
    }
  }
}

TEST(Sha256Ways, AgreeOnEveryLengthAndPiece) {
  std::string data;
  for (int i = 0; i < 300; ++i) data += static_cast<char>(i * 131 + 7);
  for (std::size_t length = 0; length <= data.size(); ++length)
    for (std::size_t piece : {1u, 63u, 64u, 65u, 200u}) {
      std::string part = data.substr(0, length);
      ASSERT_EQ(digest_of(part, Way::fastest, piece), digest_of(part, Way::portable, piece))
          << length << " bytes in pieces of " << piece;
    }
}

}  // namespace
