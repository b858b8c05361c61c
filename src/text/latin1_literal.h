#pragma once

#include <cstddef>

// Console texts are ISO-8859-1 bytes, but sources are UTF-8 so that grep
// finds "écriture". `"écriture"_latin1` converts at compile time: a letter
// outside ISO-8859-1, or a malformed sequence, fails the build.
namespace text {

template <std::size_t N>
struct Utf8Source {
    char bytes[N]{};
    consteval Utf8Source(const char (&utf8)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = utf8[i];
    }
};

template <Utf8Source Source>
consteval std::size_t latin1_size() {
    std::size_t size = 0;
    for (std::size_t i = 0; i + 1 < sizeof Source.bytes; ++size) {
        const auto lead = static_cast<unsigned char>(Source.bytes[i]);
        i += lead < 0x80 ? 1 : 2;
    }
    return size;
}

template <Utf8Source Source>
struct Latin1Text {
    char chars[latin1_size<Source>() + 1]{};
    consteval Latin1Text() {
        std::size_t out = 0;
        for (std::size_t i = 0; i + 1 < sizeof Source.bytes;) {
            const auto lead = static_cast<unsigned char>(Source.bytes[i]);
            if (lead < 0x80) {
                chars[out++] = Source.bytes[i++];
                continue;
            }
            // Only U+0080..U+00FF fit: a two-byte sequence led by C2 or C3.
            if (lead != 0xC2 && lead != 0xC3) throw "not an ISO-8859-1 letter";
            const auto next = static_cast<unsigned char>(Source.bytes[i + 1]);
            if ((next & 0xC0) != 0x80) throw "malformed UTF-8";
            chars[out++] = static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F));
            i += 2;
        }
    }
};

template <Utf8Source Source>
inline constexpr Latin1Text<Source> latin1_text{};

}  // namespace text

// Usable wherever a string literal is: it is a null-terminated char array.
template <text::Utf8Source Source>
constexpr const auto& operator""_latin1() {
    return text::latin1_text<Source>.chars;
}
