#pragma once
// The game's private per-user data folder: every save file lives directly in
// it. On Linux that is $XDG_DATA_HOME/pillfall, or ~/.local/share/pillfall
// when XDG_DATA_HOME is unset, empty or relative (the XDG rules say to ignore
// a relative one). A setting or flag can name another folder.
//
// The path comes back without a trailing "/": file names start with one.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/LogSink.h"

namespace engine {

class DataFolder {
public:
    using Environment = std::function<std::optional<std::string>(const char* name)>;

    // The process environment.
    static Environment SystemEnvironment();

    // The override when it is not empty, else the platform default. None only
    // when no home folder can be found at all.
    static std::optional<std::string> Resolve(std::string_view overridePath, const Environment& env);

    // Creates the folder and its parents (owner-only for what we create).
    static bool Ensure(const std::string& path, const LogSink& log);

    static constexpr std::string_view kAppFolder = "pillfall";
};

}  // namespace engine
