#pragma once
// With verified scores, `HighScore` (and the pending claim beside it) belong
// to the service: a client's write that sets either is refused, and a write
// of the whole record keeps the values the service stored.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cloud/CloudOptions.h"
#include "cloud/http/Reply.h"
#include "cloud/sql/SqlConnection.h"
#include "cloud/tree/Path.h"

namespace cloud {

// The refusal (403, code 3) when a client's write of `value` at `path` would set a service field.
std::optional<Reply> ServiceFieldWriteOrRespond(ScoreMode mode, const Path& path, const nlohmann::json& value);

// For a write of a whole record users/UID: `stored` gets the service fields
// the record holds now, so the write neither drops nor changes them.
void KeepServiceFields(ScoreMode mode, SqlConnection& conn, const Path& path, nlohmann::json& stored);

}  // namespace cloud
