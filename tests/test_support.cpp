/*
 * Gives tests scratch directories, whole-file reads and writes, byte comparison, shell runs and
 * the figures of a reference file. A shell run builds on the other helpers: it quotes its pieces,
 * has the script leave its status and error output in a scratch directory, and reads both back
 * before that directory is removed. The comparison returns a gtest result, hashing and excerpting
 * only when the contents differ. The reference figures are parsed on first use and then shared,
 * and a malformed file throws instead of yielding partial figures.
 */
#include "test_support.h"

#include "sha256.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

namespace test_support {

TempDir::TempDir() {
  std::random_device seed;
  auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("visor-test-" + std::to_string(seed()));
    // False means a directory of that name already exists, so the loop draws another number rather
    // than adopt one it would later delete. Other failures throw from here.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken away the owner's rights to this directory, which would stop the removal
  // of its entries, so they are added back first. The error_code overloads keep the destructor
  // from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  // A file that cannot be opened reads as an empty string, the same as an empty file; run_shell
  // relies on this for a status that was not written.
  out << in.rdbuf();
  return out.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool file_exists(const std::string& path) {
  std::error_code ignored;
  // symlink_status does not follow links, so a dangling symlink counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

namespace {

std::string digest_of_bytes(const std::string& bytes) {
  Sha256 digest;
  digest.update(bytes.data(), bytes.size());
  return digest.hex_digest();
}

// A few bytes from |offset|, quoted, control bytes and others outside
// printable ASCII escaped.
std::string excerpt(const std::string& bytes, std::size_t offset) {
  constexpr std::size_t before = 16, length = 48;
  static const char digits[] = "0123456789ABCDEF";
  // Offset 100 shows bytes 84 to 131, with dots in front; offset 10 starts at 0, as the
  // subtraction would wrap below zero.
  std::size_t start = offset > before ? offset - before : 0;
  std::string shown = start > 0 ? "..." : "";
  shown += '"';
  for (std::size_t i = start; i < bytes.size() && i < start + length; ++i) {
    // A plain char may be negative, which would make a bad index into digits; as unsigned, byte
    // 0xC3 gives digits 12 and 3, shown as \xC3.
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\n') shown += "\\n";
    else if (c == '"' || c == '\\') (shown += '\\') += static_cast<char>(c);
    else if (c >= 0x20 && c < 0x7F) shown += static_cast<char>(c);
    else ((shown += "\\x") += digits[c >> 4]) += digits[c & 0xF];
  }
  shown += '"';
  if (start + length < bytes.size()) shown += "...";
  if (offset >= bytes.size()) shown += " (ends there)";
  return shown;
}

}  // namespace

testing::AssertionResult same_bytes(const char* actual_expression,
                                    const char* expected_expression,
                                    const std::string& actual, const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  // The four-iterator form stops at the end of the shorter side: "abc" against "abcd" gives offset
  // 3, where the excerpt of "abc" says it ends.
  auto first = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  std::size_t offset = static_cast<std::size_t>(first.first - actual.begin());
  return testing::AssertionFailure()
         << actual_expression << " differs from " << expected_expression << "\n  "
         << actual_expression << ": " << actual.size() << " bytes, sha256 "
         << digest_of_bytes(actual) << "\n  " << expected_expression << ": " << expected.size()
         << " bytes, sha256 " << digest_of_bytes(expected) << "\n  first difference at byte "
         << offset << ":\n    " << excerpt(actual, offset) << "\n    "
         << excerpt(expected, offset);
}

}  // namespace test_support

namespace test_support {

std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
    // and a new one opened: it's becomes 'it'\''s'.
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

int run_shell(const std::string& directory, const std::string& command,
              std::string* error_output) {
  TempDir scratch;
  // These files lie outside the command's directory, so they don't appear among its entries. If cd
  // fails, the command is skipped and the status of cd is written here.
  std::string status_file = scratch.file("status");
  std::string error_file = scratch.file("stderr");
  // An empty subshell is a syntax error: an empty command does nothing.
  std::string script = "cd " + shell_quote(directory) + " && ( " +
                       (command.empty() ? ":" : command) + "\n) 2>" +
                       shell_quote(error_file) + " </dev/null; echo $? >" +
                       shell_quote(status_file);
  // The command's status is the one the script wrote; -1 here is a shell
  // that could not start at all.
  if (std::system(("/bin/sh -c " + shell_quote(script)).c_str()) == -1) return -1;
  if (error_output) *error_output = read_file(error_file);
  std::string status = read_file(status_file);
  // stoi stops at the newline that echo adds.
  return status.empty() ? -1 : std::stoi(status);
}

std::vector<std::string> directory_entries(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no specified order; sorting lets tests compare the list directly.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace test_support

namespace test_support {

namespace {

// key=value lines; blank lines and lines starting with # are skipped.
std::map<std::string, std::string> read_key_values(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::map<std::string, std::string> values;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    // Only the first = splits the line, so a=b=c gives key a and value b=c. Spaces are kept, and a
    // repeated key takes its last value.
    auto equals = line.find('=');
    if (equals == std::string::npos) throw std::runtime_error(path + ": no = in \"" + line + "\"");
    values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

std::uint64_t count_value(const std::map<std::string, std::string>& values,
                          const std::string& key) {
  auto found = values.find(key);
  if (found == values.end()) throw std::runtime_error(std::string("no ") + key + " in " VISOR_KNOWN_FILE);
  const std::string& text = found->second;
  std::uint64_t count = 0;
  // For an unsigned type from_chars accepts no sign or leading space, and reports empty or
  // overflowing text as an error. The check on end rejects trailing characters, as in 12x.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || end != text.data() + text.size())
    throw std::runtime_error(key + " is not a count in " VISOR_KNOWN_FILE ": " + text);
  return count;
}

KnownFile read_known_file() {
  auto values = read_key_values(VISOR_KNOWN_FILE);
  KnownFile known;
  auto digest = values.find("sha256");
  if (digest == values.end() || digest->second.size() != 64)
    throw std::runtime_error("no 64-digit sha256 in " VISOR_KNOWN_FILE);
  known.sha256 = digest->second;
  known.bytes = count_value(values, "bytes");
  known.lines = count_value(values, "lines");
  return known;
}

}  // namespace

const KnownFile& known_file() {
  // Initialised once, even with concurrent callers; if reading throws, the next call tries again.
  static const KnownFile known = read_known_file();
  return known;
}

}  // namespace test_support
