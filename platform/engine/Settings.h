#pragma once
// The game's settings: built-in defaults, then one JSON settings file, then
// overrides from command-line flags, each later source winning. One Settings
// value is made at start-up and handed to whoever needs it.
//
// The settings file is a JSON object of text members named like the keys
// below; an unknown key or a bad value is an error naming the key, never a
// silent default. The save password is a secret: Describe() and every error
// message leave its value out.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Files.h"

namespace engine {

enum class CloudMode { Embedded, Off, Url };

struct CloudEndpoint {
    CloudMode mode = CloudMode::Embedded;
    std::string url;  // only for CloudMode::Url

    bool operator==(const CloudEndpoint&) const = default;
};

struct SettingsResult;

class Settings {
public:
    // Keys, as written in the settings file and given to Set().
    static constexpr std::string_view kSavePassword = "savePassword";
    static constexpr std::string_view kProbeUrl = "probeUrl";
    static constexpr std::string_view kPingAddress = "pingAddress";
    static constexpr std::string_view kPrivacyUrl = "privacyUrl";
    static constexpr std::string_view kCloudEndpoint = "cloudEndpoint";
    static constexpr std::string_view kSocialKitAppId = "socialKitAppId";
    static constexpr std::string_view kDataFolder = "dataFolder";

    // The password every save file so far was written with.
    static constexpr std::string_view kDefaultSavePassword = "MintHarbor";

    static constexpr std::string_view kDefaultProbeUrl = "https://pillfall.example/connectivity";

    std::string savePassword{kDefaultSavePassword};
    std::string probeUrl{kDefaultProbeUrl};
    std::string pingAddress = "127.0.0.1";
    std::string privacyUrl = "https://pillfall.example/privacy";
    CloudEndpoint cloudEndpoint;
    std::string socialKitAppId = "pillfall-desktop";
    std::string dataFolder;  // empty: the platform's per-user data folder

    static std::vector<std::string_view> Keys();

    // Sets one key from its text form. Returns the error, if any; on error
    // nothing changes.
    std::optional<std::string> Set(std::string_view key, std::string_view value);

    // Applies a settings file's JSON text on top of this value.
    static SettingsResult FromJson(std::string_view jsonText, Settings base);
    static SettingsResult FromJson(std::string_view jsonText);

    // Whose choice the settings file is: one the player named must be read;
    // the default file may be missing (the built-in values) or unreadable
    // (the built-in values, and one line in `*warning` says why). Either one,
    // once read, must be valid.
    enum class FileRole { Named, Default };

    // Defaults, then the file at `file` if given, then each override in order.
    static SettingsResult Load(const std::optional<std::string>& file,
                               const std::vector<std::pair<std::string, std::string>>& overrides = {},
                               FileRole role = FileRole::Named, std::string* warning = nullptr);

    // Where the settings file lives when no flag names one:
    // $XDG_CONFIG_HOME/pillfall/settings.json or ~/.config/pillfall/settings.json.
    static std::optional<std::string> DefaultFile(const std::function<std::optional<std::string>(const char*)>& env);

    // Every setting on one line for the log, the password masked.
    std::string Describe() const;
};

struct SettingsResult {
    std::optional<Settings> settings;  // present on success
    std::string error;                 // one line, when settings is absent

    explicit operator bool() const { return settings.has_value(); }
};

}  // namespace engine
