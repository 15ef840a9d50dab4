#pragma once
// The social network's client kit, as the game uses it: initialise, log in with
// read permissions, the access token, and graph requests (the profile
// picture). A login or graph failure is part of the result (its error text),
// as the kit reports it; the task itself completes normally.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Task.h"

namespace services {

struct SocialAccessToken {
    std::string tokenString;
    std::string userId;
    std::vector<std::string> permissions;
};

struct SocialLoginResult {
    std::string error;  // empty on success
    bool cancelled = false;
    std::optional<SocialAccessToken> accessToken;
};

struct SocialGraphResult {
    std::string error;  // empty on success
    std::string contentType;
    std::vector<uint8_t> bytes;  // the picture's JPEG bytes for "me/picture?..."
};

class SocialKit {
public:
    virtual ~SocialKit() = default;

    virtual engine::Task<engine::Unit> Init() = 0;
    virtual bool IsInitialized() const = 0;

    virtual engine::Task<SocialLoginResult> LogInWithReadPermissions(std::vector<std::string> permissions) = 0;
    virtual bool IsLoggedIn() const = 0;
    virtual std::optional<SocialAccessToken> CurrentAccessToken() const = 0;
    virtual void LogOut() = 0;
    // Gives up a login that waits on the player elsewhere (a browser); it
    // then ends as cancelled. Nothing when no login runs.
    virtual void CancelLogin() {}
    // Whether a login waits on the player in another program (the system
    // browser), where the game cannot see how it goes: it then offers a Cancel.
    virtual bool LoginWaitsElsewhere() const { return false; }
    // Whether a login proves an identity at a sign-in provider, which an
    // account signed in another way may add to itself (LinkCredential).
    virtual bool CanLink() const { return false; }
    // A login that ended while the game was away: the browser game leaves its
    // page for the provider's and starts anew when it comes back. Once, after Init.
    virtual std::optional<SocialLoginResult> TakeReturnedLogin() { return std::nullopt; }
    // The sign-in providers the player may choose from (after Init), and the
    // choice for the next login; none, or one: nothing to choose.
    virtual std::vector<std::string> ProviderNames() const { return {}; }
    virtual void UseProvider(const std::string&) {}

    // A GET graph request, e.g. "me/picture?type=square&height=128&width=128".
    virtual engine::Task<SocialGraphResult> GraphRequest(const std::string& query) = 0;
};

}  // namespace services
