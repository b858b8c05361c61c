/*
 * Computes SHA-256 over data that arrives in pieces of any size. update() passes whole 64-byte
 * blocks straight to compress() and keeps the remainder in block_; hex_digest() pads through
 * update() too, then writes the state out. compress() goes to the processor's SHA instructions or
 * to the portable code, as settled once in the constructor. Both work on the same eight-word
 * state, so they must give the same result for the same blocks.
 */
#include "upload/sha256.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace upload {

namespace {

// In round order: the portable code takes one a round, the SHA instructions load four at a time
// from index 4 * i.
constexpr std::uint32_t round_constants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie between 1 and 31: with 0 the left shift would be by 32, which is undefined.
std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Words are read big-endian whatever the machine: the bytes 61 62 63 80 give 0x61626380.
void compress_portable(std::uint32_t (&state)[8], const unsigned char* block) {
  std::uint32_t w[64];
  for (int i = 0; i < 16; ++i)
    w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
           std::uint32_t(block[4 * i + 2]) << 8 | block[4 * i + 3];
  for (int i = 16; i < 64; ++i) {
    std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) +
                       round_constants[i] + w[i];
    std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // Each variable is copied on before it is overwritten; e needs the old d, so it is set before
    // d takes c.
    h = g; g = f; f = e; e = d + t1;
    d = c; c = b; b = a; a = t1 + t2;
  }
  state[0] += a; state[1] += b; state[2] += c; state[3] += d;
  state[4] += e; state[5] += f; state[6] += g; state[7] += h;
}

#if defined(__x86_64__)

// The processor is asked once, at the first call, and the answer kept.
bool has_extensions() {
  static const bool present = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1");
  }();
  return present;
}

// Four rounds an instruction pair, the state held as ABEF and CDGH as the
// instructions want it.
__attribute__((target("sha,sse4.1"))) void compress_with_extensions(
    std::uint32_t (&state)[8], const unsigned char* data, std::size_t count) {
  // Reverses the bytes within each 32-bit word, for the same big-endian reading as the portable
  // code.
  const __m128i byte_order = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  auto load = [](const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); };
  // The names read from the highest word to the lowest. Loaded as it lies, the state is dcba;
  // swapping neighbours gives cdab, and reversing the second half gives efgh. Their halves then
  // combine into abef and cdgh.
  __m128i cdab = _mm_shuffle_epi32(load(&state[0]), 0xB1);
  __m128i efgh = _mm_shuffle_epi32(load(&state[4]), 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
  for (; count > 0; --count, data += 64) {
    const __m128i abef_before = abef;
    const __m128i cdgh_before = cdgh;
    __m128i w[16];
    for (int i = 0; i < 16; ++i) {
      if (i < 4) {
        w[i] = _mm_shuffle_epi8(load(data + 16 * i), byte_order);
      } else {
        // For i = 4 the words due are 16 to 19: msg1 joins words 0 to 3 with the s0 of words 1 to
        // 4, and the shifted pair supplies words 9 to 12. msg2 then adds s1, which for words 18
        // and 19 depends on 16 and 17.
        __m128i sum = _mm_add_epi32(_mm_sha256msg1_epu32(w[i - 4], w[i - 3]),
                                    _mm_alignr_epi8(w[i - 1], w[i - 2], 4));
        w[i] = _mm_sha256msg2_epu32(sum, w[i - 1]);
      }
      __m128i words = _mm_add_epi32(w[i], load(&round_constants[4 * i]));
      // Two rounds use the low two words; the result is the new abef, and the old abef serves as
      // cdgh. The next line runs the other two rounds, with the high words moved down, and so puts
      // each name back on its own half.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, words);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(words, 0x0E));
    }
    abef = _mm_add_epi32(abef, abef_before);
    cdgh = _mm_add_epi32(cdgh, cdgh_before);
  }
  // Undoes the rearrangement made at the start, so that state holds a to h in order again.
  __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), _mm_alignr_epi8(dchg, feba, 8));
}

#else

bool has_extensions() { return false; }

// Never reached, since has_extensions() is false here; it only lets compress() build.
void compress_with_extensions(std::uint32_t (&)[8], const unsigned char*, std::size_t) {}

#endif

}  // namespace

Sha256::Sha256(Way way)
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19},
      extensions_(way == Way::fastest && has_extensions()) {}

void Sha256::compress(const unsigned char* blocks, std::size_t count) {
  if (extensions_) return compress_with_extensions(state_, blocks, count);
  for (; count > 0; --count, blocks += 64) compress_portable(state_, blocks);
}

// On return used_ is below 64. From a fresh start, 100 bytes compress one block and keep 36; 30
// more fill it with 28, compress it and keep 2.
void Sha256::update(const void* data, std::size_t length) {
  auto bytes = static_cast<const unsigned char*>(data);
  total_ += length;
  while (length > 0) {
    // Whole blocks straight from the data, without copying them.
    if (used_ == 0 && length >= 64) {
      std::size_t count = length / 64;
      compress(bytes, count);
      bytes += count * 64;
      length -= count * 64;
      continue;
    }
    std::size_t take = std::min<std::size_t>(64 - used_, length);
    std::memcpy(block_ + used_, bytes, take);
    used_ += take;
    bytes += take;
    length -= take;
    if (used_ == 64) {
      compress(block_, 1);
      used_ = 0;
    }
  }
}

std::string Sha256::hex_digest() {
  // Taken first, because the padding below goes through update() and adds to total_.
  std::uint64_t bits = total_ * 8;
  unsigned char pad = 0x80;
  update(&pad, 1);
  // Zeros up to byte 56 leave eight for the length. "abc" takes 52 of them; a 56-byte message has
  // already passed that point with its 0x80, so the zeros run on into a second block.
  unsigned char zero = 0;
  while (used_ != 56) update(&zero, 1);
  unsigned char length_bytes[8];
  for (int i = 0; i < 8; ++i) length_bytes[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
  // Fills the block exactly, which compresses it and completes the state. Nothing is reset, so the
  // object cannot digest anything further.
  update(length_bytes, 8);
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (std::uint32_t word : state_)
    for (int shift = 28; shift >= 0; shift -= 4) hex += digits[(word >> shift) & 0xF];
  return hex;
}

}  // namespace upload
