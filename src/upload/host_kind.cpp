/*
 * Turns host kinds into words and back through one table, and reads the answers to the two probe
 * addresses. Each reader looks at the status first, then parses the body, and gives a verdict that
 * carries a kind only when one was recognised.
 */
#include "upload/host_kind.h"

#include "upload/json_value.h"

namespace upload {

namespace {

struct KindNames {
  HostKind kind;
  std::string_view word;
  std::string_view name;
};

constexpr KindNames kind_names[] = {
    {HostKind::octoprint, "octoprint", "OctoPrint"},
    {HostKind::moonraker, "moonraker", "Moonraker"},
    {HostKind::prusalink, "prusalink", "PrusaLink"},
};

}  // namespace

std::string_view kind_word(HostKind kind) {
  for (const KindNames& names : kind_names)
    if (names.kind == kind) return names.word;
  // Reached only by a kind that has no row in the table.
  return {};
}

std::string_view kind_name(HostKind kind) {
  for (const KindNames& names : kind_names)
    if (names.kind == kind) return names.name;
  return {};
}

std::optional<HostKind> kind_from_word(std::string_view word) {
  for (const KindNames& names : kind_names)
    if (names.word == word) return names.kind;
  return std::nullopt;
}

ProbeReading read_server_info(const HttpAnswer& answer) {
  // Only 401 counts as a refused key here; a 403 falls through to not_this.
  if (answer.status == 401) return {ProbeVerdict::key_refused};
  if (answer.status != 200) return {ProbeVerdict::not_this};
  std::optional<JsonValue> body = parse_json(answer.body);
  // Another host may serve a page of its own here: not an error yet.
  if (!body) return {ProbeVerdict::not_this};
  const JsonValue* result = body->member("result");
  if (result && result->kind == JsonValue::Kind::object)
    return {ProbeVerdict::is_kind, HostKind::moonraker};
  return {ProbeVerdict::not_this};
}

ProbeReading read_api_version(const HttpAnswer& answer) {
  if (answer.status == 401 || answer.status == 403) return {ProbeVerdict::key_refused};
  if (answer.status != 200) return {ProbeVerdict::not_this};
  std::optional<JsonValue> body = parse_json(answer.body);
  if (!body) return {ProbeVerdict::not_json};
  // Tested before the text, because a PrusaLink may name itself "OctoPrint 1.1.0" and still offer
  // upload by PUT; such an answer must give prusalink.
  const JsonValue* put = body->at({"capabilities", "upload-by-put"});
  if (put && put->as_bool().value_or(false)) return {ProbeVerdict::is_kind, HostKind::prusalink};
  // A missing or non-string "text" becomes empty and so matches neither prefix.
  std::string text = body->member("text") ? body->member("text")->as_string().value_or("") : "";
  if (text.starts_with("PrusaLink")) return {ProbeVerdict::is_kind, HostKind::prusalink};
  if (text.starts_with("OctoPrint")) return {ProbeVerdict::is_kind, HostKind::octoprint};
  return {ProbeVerdict::not_this};
}

}  // namespace upload
