/*
 * Serves a text, a file and a second text as one body, to a reader that pulls it in pieces of
 * whatever size it asks. A single position over the whole picks the part the next bytes come from,
 * so a body is read once, in order, and the digest builds up on the way.
 */
#include "upload/file_body.h"

#include <algorithm>
#include <cstring>

#include "text/latin1_literal.h"

namespace upload {

FileBody::FileBody(std::string before, SourceFile& file, std::string after,
                   std::optional<std::size_t> digest_in_after)
    : before_(std::move(before)), file_(file), after_(std::move(after)),
      file_size_(file.size()), digest_in_after_(digest_in_after) {}

std::uint64_t FileBody::length() const {
  // Uses the file size taken at construction, so the length announced to the host cannot move
  // during the sending.
  return before_.size() + file_size_ + after_.size();
}

bool FileBody::read(char* into, std::size_t most, std::size_t& got, std::string& error) {
  got = 0;
  const std::uint64_t file_end = before_.size() + file_size_;
  // One call may cross from one part into the next.
  while (got < most && position_ < length()) {
    std::size_t room = most - got;
    if (position_ < before_.size()) {
      std::size_t n = std::min<std::uint64_t>(room, before_.size() - position_);
      std::memcpy(into + got, before_.data() + position_, n);
      got += n;
      position_ += n;
    } else if (position_ < file_end) {
      std::size_t wanted = std::min<std::uint64_t>(room, file_end - position_);
      std::size_t n = 0;
      if (!file_.read(into + got, wanted, n, error)) return false;
      if (n == 0) {
        error = "le fichier a raccourci pendant l'envoi"_latin1;
        return false;
      }
      if (digest_in_after_) digest_.update(into + got, n);
      got += n;
      position_ += n;
    } else {
      if (digest_in_after_) {  // the file's bytes have all gone: once
        // The digits overwrite as many characters already held in |after|, so length() stays true.
        after_.replace(*digest_in_after_, sha256_hex_digits, digest_.hex_digest());
        digest_in_after_.reset();
      }
      std::size_t offset = position_ - file_end;
      std::size_t n = std::min<std::uint64_t>(room, after_.size() - offset);
      std::memcpy(into + got, after_.data() + offset, n);
      got += n;
      position_ += n;
    }
  }
  return true;
}

}  // namespace upload
