// PrusaLink: its OpenAPI description.

#include "upload/host_kind_description.h"
#include "upload/version_probe.h"

namespace upload {

namespace {

bool is_prusalink(const JsonValue& version) {
  const JsonValue* put = version.at({"capabilities", "upload-by-put"});
  return (put && put->as_bool().value_or(false)) || version_text(version).starts_with("PrusaLink");
}

ProbeVerdict probe_reading(const HttpAnswer& answer) {
  return read_version_answer(answer, is_prusalink);
}

// PUT /api/v1/files/{storage}/{name}, the raw file.
UploadRequest request_for(const UploadAsk& ask) {
  UploadRequest request;
  request.method = "PUT";
  request.path =
      "/api/v1/files/" + percent_encoded(ask.storage) + "/" + percent_encoded(ask.remote_name);
  request.headers.push_back({"Content-Type", "application/octet-stream"});
  request.headers.push_back({"Overwrite", "?1"});
  if (ask.start) request.headers.push_back({"Print-After-Upload", "?1"});
  return request;
}

constexpr StatusMeaning answers[] = {
    {201, UploadMeaning::stored},
    {401, UploadMeaning::key_refused},
    {409, UploadMeaning::file_in_use},
    {404, UploadMeaning::storage_missing},
};

// Its 201 carries no body: whether the print started is not said.
std::optional<StoredReading> stored_reading(const UploadAsk& ask, const HttpAnswer&) {
  return StoredReading{"/" + ask.storage + "/" + ask.remote_name, std::nullopt};
}

}  // namespace

extern constinit const HostKindDescription prusalink_kind{
    .word = "prusalink",
    .name = "PrusaLink",
    // Before OctoPrint: its upload-by-put tells it even where its version
    // reads as an OctoPrint's.
    .probe_rank = 1,
    .probe_path = version_probe_path,
    .read_probe = probe_reading,
    .upload_request = request_for,
    .sends_sha256 = false,
    .answers = answers,
    .read_stored = stored_reading,
};

}  // namespace upload
