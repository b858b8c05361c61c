#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "upload/host_request.h"
#include "upload/http_exchange.h"

namespace upload {

// What an answer to a kind's probe says of the host.
enum class ProbeVerdict { is_kind, not_this, key_refused, not_json };

// What a status means in answer to an upload. The words for each are
// host_answer.cpp's, the same for every kind.
enum class UploadMeaning {
  stored,
  key_refused,
  file_in_use,      // it prints the file that would be replaced, or its card is busy
  too_large,        // past the host's own limit, which |detail| names
  type_refused,
  checksum_refused,
  storage_missing,  // the storage the request names
  not_an_upload_address,
};

struct StatusMeaning {
  int status;
  UploadMeaning meaning;
  std::string_view detail = {};  // the setting behind a too_large
};

// What a success's body says: where the file is, whether its print started
// (none: the host does not say).
struct StoredReading {
  std::string remote_path;
  std::optional<bool> print_started;
};

// A kind of printer host: how to tell it, how to upload to it, and what its
// answers mean. One file each (host_kind_octoprint.cpp...).
struct HostKindDescription {
  std::string_view word;  // as --host-kind and --json write it
  std::string_view name;  // as messages name it

  // How to tell it: GET |probe_path|, read by |read_probe|. Lower ranks are
  // asked first, so that a host that passes another kind's probe too is
  // asked for what it is before.
  int probe_rank;
  std::string_view probe_path;
  ProbeVerdict (*read_probe)(const HttpAnswer& answer);

  // Its upload request around the file's bytes (the key's headers are
  // added to it); whether it carries the file's SHA-256.
  UploadRequest (*upload_request)(const UploadAsk& ask);
  bool sends_sha256;

  // What each status of its answer to the upload means, where it differs
  // from plain HTTP; a status missing here is a refusal.
  std::span<const StatusMeaning> answers;
  // A success's body; none when it does not say where the file is.
  std::optional<StoredReading> (*read_stored)(const UploadAsk& ask, const HttpAnswer& answer);
};

}  // namespace upload
