#pragma once

#include "upload/host_kind_description.h"
#include "upload/json_value.h"

namespace upload {

// The address that OctoPrint answers with its version, and that other
// kinds answer in its form.
inline constexpr std::string_view version_probe_path = "/api/version";

// An answer to GET /api/version: a refused key (401 or 403), another
// server's page (no JSON: no printer host), or the version's members for
// |matches| to judge.
ProbeVerdict read_version_answer(const HttpAnswer& answer,
                                 bool (*matches)(const JsonValue& version));

// The version's "text" member, empty when there is none.
std::string version_text(const JsonValue& version);

}  // namespace upload
