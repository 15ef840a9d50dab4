#pragma once
#include <string>

namespace services {

// The signed-in user as the game sees it.
struct AuthUser {
    std::string userId;
    std::string email;        // empty for an account made through the social network
    std::string displayName;
    std::string providerId;   // "password" or "social"
};

// A credential from the social network's login, for SignInWithCredential.
struct SocialCredential {
    std::string accessToken;
    static SocialCredential FromAccessToken(std::string token) { return {std::move(token)}; }
};

}  // namespace services
