#pragma once

#include <cstddef>
#include <string>

namespace upload {

// A certificate file for --cacert is read when the first request goes out,
// after the file to send is written: what would refuse it then is said
// before. Empty when it can serve: a regular file that holds at least one
// PEM certificate; else the French words (ISO-8859-1) for what is wrong.
std::string ca_file_refusal(const std::string& path);

// A certificate file is a few kilobytes; a bundle of every authority some
// hundreds.
inline constexpr std::size_t largest_ca_file_bytes = 4 * 1024 * 1024;

}  // namespace upload
