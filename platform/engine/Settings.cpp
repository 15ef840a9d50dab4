/*
 * Turns text into checked settings values. Every source ends in the same setter: Load reads the
 * file, FromJson walks its members and calls Set for each, then Load calls Set again for each
 * override, so a value meets the same rules wherever it came from. The first failure ends the load
 * and comes back as a one-line error in place of the settings. The small helpers above the class
 * hold the format rules for addresses and the cloud endpoint.
 */
#include "platform/engine/Settings.h"

#include <algorithm>
#include <arpa/inet.h>
#include <nlohmann/json.hpp>

#include "platform/engine/TextFile.h"

namespace engine {

namespace {

// A settings file is a handful of short lines.
constexpr size_t kMaxSettingsFileBytes = size_t{1} << 20;

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise be negative,
// compare below 0x20 and count as a control character.
bool HasSpaceOrControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ' '; });
}

// http(s)://host[...], no spaces or control characters.
bool IsWebAddress(std::string_view url) {
    if (HasSpaceOrControl(url)) return false;
    for (const std::string_view scheme : {"https://", "http://"}) {
        if (url.substr(0, scheme.size()) != scheme) continue;
        const std::string_view rest = url.substr(scheme.size());
        const size_t hostEnd = rest.find_first_of("/?#");
        return !rest.substr(0, hostEnd).empty();
    }
    return false;
}

bool IsIpAddress(std::string_view text) {
    // inet_pton needs a NUL-terminated string, which a string_view does not promise. The 16-byte
    // buffer fits the larger of the two forms, IPv6.
    const std::string s(text);
    unsigned char buffer[16];
    return inet_pton(AF_INET, s.c_str(), buffer) == 1 || inet_pton(AF_INET6, s.c_str(), buffer) == 1;
}

// The two words are matched exactly before the address check; nullopt means the text is none of
// the three forms.
std::optional<CloudEndpoint> ParseEndpoint(std::string_view text) {
    if (text == "embedded") return CloudEndpoint{CloudMode::Embedded, ""};
    if (text == "off") return CloudEndpoint{CloudMode::Off, ""};
    if (IsWebAddress(text)) return CloudEndpoint{CloudMode::Url, std::string(text)};
    return std::nullopt;
}

std::string Bad(std::string_view key, std::string_view why) {
    return "setting " + std::string(key) + ": " + std::string(why);
}

// Gives back the text ParseEndpoint accepts, so a logged value can be pasted into a settings file.
std::string EndpointText(const CloudEndpoint& e) {
    switch (e.mode) {
        case CloudMode::Embedded: return "embedded";
        case CloudMode::Off: return "off";
        case CloudMode::Url: return e.url;
    }
    return "?";
}

}  // namespace

// A new key needs an entry here, a branch in Set and a place in Describe; nothing ties the three
// together.
std::vector<std::string_view> Settings::Keys() {
    return {kSavePassword, kProbeUrl, kPingAddress, kPrivacyUrl, kCloudEndpoint, kSocialKitAppId, kDataFolder};
}

// Each branch checks before it assigns, which is what keeps the old value in place on error.
std::optional<std::string> Settings::Set(std::string_view key, std::string_view value) {
    if (key == kSavePassword) {
        // The value stays out of the message: it is a secret.
        if (value.empty()) return Bad(key, "must not be empty");
        savePassword = value;
    } else if (key == kProbeUrl || key == kPrivacyUrl) {
        if (!IsWebAddress(value)) return Bad(key, "\"" + std::string(value) + "\" is not an http:// or https:// address");
        (key == kProbeUrl ? probeUrl : privacyUrl) = value;
    } else if (key == kPingAddress) {
        if (!IsIpAddress(value)) return Bad(key, "\"" + std::string(value) + "\" is not an IPv4 or IPv6 address");
        pingAddress = value;
    } else if (key == kCloudEndpoint) {
        const std::optional<CloudEndpoint> endpoint = ParseEndpoint(value);
        if (!endpoint) return Bad(key, "\"" + std::string(value) + "\" is not embedded, off or an http(s) address");
        cloudEndpoint = *endpoint;
    } else if (key == kSocialKitAppId) {
        if (value.empty() || HasSpaceOrControl(value)) return Bad(key, "must be non-empty text without spaces");
        socialKitAppId = value;
    } else if (key == kDataFolder) {
        // Spaces and an empty value are allowed here, unlike the app id: folders may have spaces,
        // and empty selects the platform default.
        if (value.find('\0') != std::string_view::npos) return Bad(key, "holds a NUL character");
        dataFolder = value;
    } else {
        return "unknown setting \"" + std::string(key) + "\"";
    }
    return std::nullopt;
}

// `base` is a copy, so members applied before a bad one are dropped with it and the caller's
// settings stay as they were.
SettingsResult Settings::FromJson(std::string_view jsonText, Settings base) {
    // With exceptions off, malformed text yields a discarded value, which the next line tests
    // along with valid JSON of another kind, such as "[]".
    const nlohmann::json j = nlohmann::json::parse(jsonText, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) return {std::nullopt, "settings file is not a JSON object"};
    for (const auto& [key, value] : j.items()) {
        // Numbers and booleans are refused rather than converted.
        if (!value.is_string()) return {std::nullopt, Bad(key, "must be a JSON string")};
        if (auto error = base.Set(key, value.get<std::string>())) return {std::nullopt, *error};
    }
    return {std::move(base), ""};
}

SettingsResult Settings::FromJson(std::string_view jsonText) { return FromJson(jsonText, Settings{}); }

SettingsResult Settings::Load(const std::optional<std::string>& file,
                              const std::vector<std::pair<std::string, std::string>>& overrides, FileRole role,
                              std::string* warning) {
    Settings settings;
    if (file) {
        const TextFileRead read = ReadTextFile(*file, kMaxSettingsFileBytes);
        if (read.text) {
            SettingsResult fromFile = FromJson(*read.text, settings);
            if (!fromFile) return {std::nullopt, *file + ": " + fromFile.error};
            // Safe to replace outright: FromJson started from these same defaults, so keys the
            // file omits keep them.
            settings = std::move(*fromFile.settings);
        } else if (role == FileRole::Named) {
            return {std::nullopt, "cannot read the settings file " + *file + ": " + read.reason};
        } else if (!read.missing) {
            // A default file the player may not even know about: say so, and play on the built-in values.
            if (warning)
                *warning = "cannot read the settings file " + *file + " (" + read.reason + "); using the built-in settings";
        }
    }
    // Applied last, so overrides beat the file, and of two for the same key the later wins.
    for (const auto& [key, value] : overrides) {
        if (auto error = settings.Set(key, value)) return {std::nullopt, *error};
    }
    return {std::move(settings), ""};
}

std::optional<std::string> Settings::DefaultFile(const std::function<std::optional<std::string>(const char*)>& env) {
    // A relative XDG_CONFIG_HOME is ignored, as if unset, and HOME is tried next.
    if (auto config = env("XDG_CONFIG_HOME"); config && !config->empty() && config->front() == '/') {
        return *config + "/pillfall/settings.json";
    }
    if (auto home = env("HOME"); home && !home->empty()) return *home + "/.config/pillfall/settings.json";
    return std::nullopt;
}

std::string Settings::Describe() const {
    return "savePassword=<hidden> probeUrl=" + probeUrl + " pingAddress=" + pingAddress + " privacyUrl=" +
           privacyUrl + " cloudEndpoint=" + EndpointText(cloudEndpoint) + " socialKitAppId=" + socialKitAppId +
           " dataFolder=" + (dataFolder.empty() ? "<platform default>" : dataFolder);
}

}  // namespace engine
