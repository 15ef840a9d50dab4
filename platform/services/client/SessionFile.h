#pragma once
// The signed-in user kept across runs: id, e-mail, display name and refresh
// token, in one file of the data folder readable by its owner only. Written
// whole (temporary file, flush, rename), so a crash leaves the old or the new
// file, never half of one. A file that does not parse is ignored.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/services/AuthUser.h"

namespace services {

struct SavedSession {
    AuthUser user;
    std::string refreshToken;
};

class SessionFile {
public:
    // The endpoint of a switched-off cloud: it takes the session of any.
    static constexpr const char* kOffEndpoint = "off";

    SessionFile(std::filesystem::path file, std::string endpoint) : file_(std::move(file)), endpoint_(std::move(endpoint)) {}

    // The session saved for this endpoint, if any.
    std::optional<SavedSession> Load() const;
    bool Save(const SavedSession& s) const;
    void Remove() const;

private:
    std::filesystem::path file_;
    std::string endpoint_;
};

}  // namespace services
