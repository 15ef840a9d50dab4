#pragma once
// A small OpenID Connect issuer of our own on a loopback port, for tests: a
// discovery document, a key set it can rotate, an authorization endpoint that
// signs its test user in without a page and redirects with a code, a token
// endpoint that honours PKCE and each code once, and a profile picture. Its
// tokens are dated by the clock it is given (the service's test clock).
#include <httplib.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

typedef struct evp_pkey_st EVP_PKEY;

namespace cloudtest {

class TestIssuer {
public:
    struct Key {
        std::string kid, alg;
        std::shared_ptr<EVP_PKEY> pkey;
        bool published = true;
    };
    struct User {
        std::string subject = "user-1";
        std::string name = "Test Player";
        std::string email = "player@example.test";
        bool emailVerified = true;
        bool withPicture = true;
    };

    // Starts on 127.0.0.1 with one RS256 key; `nowMs` dates its tokens.
    TestIssuer(std::function<int64_t()> nowMs, std::string clientId = "pillfall-test",
               std::string clientSecret = "");
    ~TestIssuer();

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }
    const std::string& clientId() const { return clientId_; }

    // A new key ("RS256" or "ES256"); published in the key set unless told otherwise.
    std::string AddKey(const std::string& alg, bool published = true);
    void Publish(const std::string& kid, bool published);
    std::string currentKid() const;  // the key codes are signed with (the last added published one)

    // A signed token with these claims (the default ones of `user` under them).
    nlohmann::json Claims(const std::string& nonce) const;
    std::string Sign(const nlohmann::json& claims, const std::string& kid) const;
    std::string Sign(const nlohmann::json& claims) const { return Sign(claims, currentKid()); }

    // The whole authorization step, as a browser would make it: the address
    // it redirects to (with code and state, or the error).
    std::string AuthorizeUrl(const std::string& redirectUri, const std::string& state, const std::string& challenge,
                             const std::string& nonce) const;

    User user;
    std::atomic<bool> down{false};         // every answer 503
    std::atomic<bool> refuseConsent{false};  // the authorization answers access_denied
    std::atomic<int> keyFetches{0};
    int64_t codeLifetimeMs = 60 * 1000;

private:
    struct Code {
        std::string redirectUri, challenge, nonce;
        int64_t expiresAt = 0;
        bool used = false;
    };
    void Routes();

    std::function<int64_t()> nowMs_;
    std::string clientId_, clientSecret_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    mutable std::mutex mu_;
    std::vector<Key> keys_;
    std::map<std::string, Code> codes_;
    int serial_ = 0;
};

// PKCE's S256 challenge of a verifier.
std::string PkceChallenge(const std::string& verifier);

}  // namespace cloudtest
