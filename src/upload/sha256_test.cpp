/*
 * Compares Sha256 with known digests, each message fed once whole and once in pieces, so that the
 * buffering of partial blocks is tested as well as the direct path.
 */
#include "upload/sha256.h"

#include <string>

#include <gtest/gtest.h>

namespace upload {
namespace {

// The standard test vectors, each fed whole and in uneven pieces that cross
// the 64-byte blocks.
TEST(Sha256, GivesTheStandardDigests) {
  struct Case {
    const char* what;
    std::string data;
    // The "two blocks" message is 56 bytes long: only its padding needs the second block.
    const char* digest;
  } cases[] = {
      {"nothing", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"a million a", std::string(1'000'000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    Sha256 whole;
    whole.update(c.data.data(), c.data.size());
    EXPECT_EQ(whole.hex_digest(), c.digest) << c.what;

    Sha256 pieces;
    // The sizes run 1, 8, 57, 7, 50 and so on, always from 1 to 131, so the loop advances each
    // time.
    for (std::size_t at = 0, piece = 1; at < c.data.size(); at += piece, piece = piece * 7 % 131 + 1)
      pieces.update(c.data.data() + at, std::min(piece, c.data.size() - at));
    EXPECT_EQ(pieces.hex_digest(), c.digest) << c.what << " in pieces";
  }
}

}  // namespace
}  // namespace upload
