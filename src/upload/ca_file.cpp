/*
 * Tells in advance why a --cacert file cannot be used, or returns an empty string when nothing
 * speaks against it. The file must open, be regular, stay within the size limit and hold a PEM
 * certificate block.
 */
#include "upload/ca_file.h"

#include <string_view>
#include <vector>

#include "platform/display_text.h"
#include "platform/files/input_file.h"
#include "text/latin1_literal.h"
#include "upload/file_refusals.h"

namespace upload {

std::string ca_file_refusal(const std::string& path) {
  const std::string shown = "--cacert " + platform::shown_name(path) + ": ";
  platform::InputFile file;
  std::string reason;
  if (!file.open(path, {}, reason)) return shown + reason;
  if (file.facts().kind != platform::FileKind::regular) return shown + not_a_regular_file;
  if (file.facts().size_bytes > largest_ca_file_bytes)
    return shown + "trop gros pour un fichier de certificats"_latin1;
  std::string bytes;
  std::vector<char> piece(64 * 1024);
  for (;;) {
    std::size_t got = 0;
    if (!file.read(piece.data(), piece.size(), got, reason)) return shown + reason;
    if (got == 0) break;
    bytes.append(piece.data(), got);
    // Checked again on the bytes really read, since the file may grow after its size was taken.
    if (bytes.size() > largest_ca_file_bytes)
      return shown + "trop gros pour un fichier de certificats"_latin1;
  }
  constexpr std::string_view begins = "-----BEGIN CERTIFICATE-----";
  constexpr std::string_view ends = "-----END CERTIFICATE-----";
  std::size_t at = bytes.find(begins);
  // The end line must follow the first begin line. What stands between them is not decoded, so a
  // damaged certificate still passes here.
  if (at == std::string::npos || bytes.find(ends, at + begins.size()) == std::string::npos)
    return shown +
           "aucun certificat PEM dedans (-----BEGIN CERTIFICATE-----); un certificat DER se "
           "convertit par openssl x509 -inform der -in FICHIER -out FICHIER.pem"_latin1;
  return {};
}

}  // namespace upload
