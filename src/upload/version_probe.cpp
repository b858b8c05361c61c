/*
 * Judges a host's answer to the version request in order: the status first, then whether the body
 * is JSON, and last the caller's |matches|, which therefore sees only the parsed body of a 200
 * answer.
 */
#include "upload/version_probe.h"

namespace upload {

ProbeVerdict read_version_answer(const HttpAnswer& answer,
                                 bool (*matches)(const JsonValue& version)) {
  if (answer.status == 401 || answer.status == 403) return ProbeVerdict::key_refused;
  if (answer.status != 200) return ProbeVerdict::not_this;
  std::optional<JsonValue> body = parse_json(answer.body);
  if (!body) return ProbeVerdict::not_json;
  return matches(*body) ? ProbeVerdict::is_kind : ProbeVerdict::not_this;
}

std::string version_text(const JsonValue& version) {
  const JsonValue* text = version.member("text");
  return text ? text->as_string().value_or("") : "";
}

}  // namespace upload
