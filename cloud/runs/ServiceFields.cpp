/*
 * Guards the service's own fields on the write path in two steps: one function refuses a client's
 * write that names such a field, the other copies the stored fields into a write of a whole user
 * record.
 */
#include "cloud/runs/ServiceFields.h"

#include "cloud/runs/RunService.h"
#include "cloud/tree/DbErrors.h"
#include "cloud/tree/TreeStore.h"

namespace cloud {
namespace {

constexpr const char* kServiceFields[] = {"HighScore", kPendingField};

bool IsServiceField(const std::string& key) {
    for (const char* f : kServiceFields)
        if (key == f) return true;
    return false;
}

bool InUsers(const Path& path) { return !path.keys.empty() && path.keys[0] == "users"; }

}  // namespace

std::optional<Reply> ServiceFieldWriteOrRespond(ScoreMode mode, const Path& path, const nlohmann::json& value) {
    if (mode != ScoreMode::Verified || !InUsers(path)) return std::nullopt;
    bool sets = false;
    // The path's depth tells where to look: users/u1/HighScore and anything below it show in the
    // third key, even when the value is null; shorter paths need the value's own keys searched.
    if (path.keys.size() >= 3) {
        sets = IsServiceField(path.keys[2]);
    } else if (path.keys.size() == 2 && value.is_object()) {
        for (const char* f : kServiceFields) sets = sets || value.contains(f);
    } else if (path.keys.size() == 1 && value.is_object()) {
        for (const auto& [uid, record] : value.items())
            for (const char* f : kServiceFields) sets = sets || (record.is_object() && record.contains(f));
    }
    if (!sets) return std::nullopt;
    return ErrorReply(403, db_error::kPermissionDenied,
                      "Permission denied: HighScore is written by the service from verified runs on this server");
}

void KeepServiceFields(ScoreMode mode, SqlConnection& conn, const Path& path, nlohmann::json& stored) {
    if (mode != ScoreMode::Verified || !InUsers(path) || path.keys.size() != 2) return;
    for (const char* f : kServiceFields) {
        nlohmann::json kept = TreeStore::Read(conn, Path{{path.keys[0], path.keys[1], f}});
        if (kept.is_null()) continue;
        // A null or plain value in place of the record becomes an object here, or the kept fields
        // would have nowhere to go.
        if (!stored.is_object()) stored = nlohmann::json::object();
        stored[f] = std::move(kept);
    }
}

}  // namespace cloud
