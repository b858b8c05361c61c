// Moonraker: its file manager's and server's documented API.

#include "upload/host_kind_description.h"
#include "upload/json_value.h"
#include "upload/multipart_form.h"
#include "upload/sha256.h"

namespace upload {

namespace {

// GET /server/info answers {"result": {...}}.
ProbeVerdict probe_reading(const HttpAnswer& answer) {
  if (answer.status == 401) return ProbeVerdict::key_refused;
  if (answer.status != 200) return ProbeVerdict::not_this;
  std::optional<JsonValue> body = parse_json(answer.body);
  // Another host may serve a page of its own here: not an error yet.
  if (!body) return ProbeVerdict::not_this;
  const JsonValue* result = body->member("result");
  return result && result->kind == JsonValue::Kind::object ? ProbeVerdict::is_kind
                                                           : ProbeVerdict::not_this;
}

// POST /server/files/upload, a form: the file under the G-code root, whether
// to print it, and its SHA-256, which the host checks once the whole form is
// in, wherever the field stands.
UploadRequest request_for(const UploadAsk& ask) {
  UploadRequest request;
  request.method = "POST";
  request.path = "/server/files/upload";
  request.headers.push_back(form_type());
  request.before = form_field("root", "gcodes") + form_field("print", ask.start ? "true" : "false");
  if (!ask.sha256_hex.empty()) {
    request.before += form_field("checksum", ask.sha256_hex) + file_part_head(ask.remote_name);
    request.after = form_end();
    return request;
  }
  // Not known yet: the field follows the file, and the body writes the
  // digest in once the file's bytes have gone, read once.
  request.before += file_part_head(ask.remote_name);
  request.after = file_part_end() + form_field("checksum", "");
  request.digest_in_after = request.after.size() - 2;  // before the field's CRLF
  request.after.insert(*request.digest_in_after, sha256_hex_digits, '0');
  request.after += form_close();
  return request;
}

constexpr StatusMeaning answers[] = {
    {201, UploadMeaning::stored},
    {401, UploadMeaning::key_refused},
    // "File is loaded, upload not permitted" while it prints.
    {403, UploadMeaning::file_in_use},
    {400, UploadMeaning::too_large, "max_upload_size"},
    {422, UploadMeaning::checksum_refused},
    {404, UploadMeaning::not_an_upload_address},
};

// {item: {path, root}, print_started}, not wrapped in "result".
std::optional<StoredReading> stored_reading(const UploadAsk& ask, const HttpAnswer& answer) {
  std::optional<JsonValue> body = parse_json(answer.body);
  if (!body) return std::nullopt;
  const JsonValue* path = body->at({"item", "path"});
  const JsonValue* root = body->at({"item", "root"});
  const JsonValue* printing = body->member("print_started");
  return StoredReading{(root && root->as_string() ? *root->as_string() : "gcodes") + "/" +
                           (path && path->as_string() ? *path->as_string() : ask.remote_name),
                       printing ? printing->as_bool() : std::nullopt};
}

}  // namespace

extern constinit const HostKindDescription moonraker_kind{
    .word = "moonraker",
    .name = "Moonraker",
    // Asked first: it also answers /api/version as an OctoPrint.
    .probe_rank = 0,
    .probe_path = "/server/info",
    .read_probe = probe_reading,
    .upload_request = request_for,
    .sends_sha256 = true,
    .answers = answers,
    .read_stored = stored_reading,
};

}  // namespace upload
