/*
 * Reads, writes and removes the JSON file that holds the saved session. Load checks size, form and
 * endpoint and gives nothing rather than half a session. Save writes a temporary file and renames
 * it over the old one. Both Save and Remove ask the engine for a storage sync once the disk has
 * changed.
 */
#include "platform/services/client/SessionFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/StorageSync.h"

namespace services {
namespace {

constexpr size_t kMaxFileBytes = 64 * 1024;

// A missing value, one that is not a string or one over 4096 bytes counts as absent. For a
// required field that rejects the whole file, for an optional one it gives the default.
std::optional<std::string> Str(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().size() > 4096) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

std::optional<SavedSession> SessionFile::Load() const {
    std::error_code ec;
    auto size = std::filesystem::file_size(file_, ec);
    if (ec || size > kMaxFileBytes) return std::nullopt;
    std::ifstream in(file_, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    auto endpoint = Str(j, "endpoint");
    auto uid = Str(j, "userId");
    auto token = Str(j, "refreshToken");
    // With the cloud switched off the player still plays as the user kept
    // from the last run, whichever service that was: offline, as when the
    // network is down. Nothing here can refresh or end that session.
    const bool sameService = endpoint && (*endpoint == endpoint_ || endpoint_ == kOffEndpoint);
    // A file saved for another endpoint is passed over but left in place.
    if (!sameService || !uid || uid->empty() || !token || token->empty()) return std::nullopt;
    SavedSession s;
    s.user.userId = *uid;
    s.user.email = Str(j, "email").value_or("");
    s.user.displayName = Str(j, "displayName").value_or("");
    s.user.providerId = Str(j, "providerId").value_or("password");
    s.refreshToken = *token;
    return s;
}

bool SessionFile::Save(const SavedSession& s) const {
    nlohmann::json j = {{"endpoint", endpoint_},         {"userId", s.user.userId},
                        {"email", s.user.email},         {"displayName", s.user.displayName},
                        {"providerId", s.user.providerId}, {"refreshToken", s.refreshToken}};
    // Invalid UTF-8, in a display name for instance, is replaced; by default dump() would throw on
    // it.
    std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    // Kept in the same folder, so that rename() stays within one filesystem and replaces the file
    // in one step.
    auto tmp = file_;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The mode of an existing file is kept by open(); make sure it is ours only.
    bool ok = ::fchmod(fd, 0600) == 0;
    size_t done = 0;
    while (ok && done < text.size()) {
        // write() may take only part of the text, so each turn goes on from done.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    // close() stands first in the expression, so the descriptor is released even after an earlier
    // failure.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(tmp.c_str(), file_.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    engine::RequestStorageSync();
    return true;
}

void SessionFile::Remove() const {
    std::error_code ec;
    // remove() gives false when there was no file, and then no sync is needed.
    if (std::filesystem::remove(file_, ec)) engine::RequestStorageSync();
}

}  // namespace services
