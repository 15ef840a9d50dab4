#include "platform/engine/DataFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace engine {

namespace {

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // The root itself: "" + "/SaveData_..." still names a file in "/".
    if (path == "/") return "";
    return path;
}

std::optional<std::string> HomeFolder(const DataFolder::Environment& env) {
    if (auto home = env("HOME"); home && !home->empty()) return home;
    // getpwuid_r rather than getpwuid: no shared static buffer.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    if (found->pw_dir == nullptr || found->pw_dir[0] == '\0') return std::nullopt;
    return std::string(found->pw_dir);
}

}  // namespace

DataFolder::Environment DataFolder::SystemEnvironment() {
    return [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
}

std::optional<std::string> DataFolder::Resolve(std::string_view overridePath, const Environment& env) {
    if (!overridePath.empty()) return WithoutTrailingSlashes(std::string(overridePath));
    if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == '/') {
        return WithoutTrailingSlashes(*xdg) + "/" + std::string(kAppFolder);
    }
    const std::optional<std::string> home = HomeFolder(env);
    if (!home) return std::nullopt;
    return WithoutTrailingSlashes(*home) + "/.local/share/" + std::string(kAppFolder);
}

bool DataFolder::Ensure(const std::string& path, const LogSink& log) {
    // Each missing level is made owner-only; levels that exist keep their mode.
    std::filesystem::path built;
    for (const auto& part : std::filesystem::path(path.empty() ? "/" : path)) {
        built /= part;
        if (::mkdir(built.c_str(), 0700) == 0 || errno == EEXIST) continue;
        // Some systems answer other errors for a level that is there all along
        // (the browser's file system says EINVAL for "/"): a folder is a folder.
        const int err = errno;
        std::error_code ec;
        if (std::filesystem::is_directory(built, ec)) continue;
        if (log) log(LogLevel::Warning, "Could not create the data folder " + path + ": " + std::strerror(err));
        return false;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(built, ec)) return true;
    if (log) log(LogLevel::Warning, "Could not create the data folder " + path + ": not a folder");
    return false;
}

}  // namespace engine
