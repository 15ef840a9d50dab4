// libFuzzer target over what an outside provider hands the service: a key
// set (first line, JSON), an ID token checked against its keys (the rest),
// and the same bytes as a profile picture to decode and re-encode.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cloud/oidc/ProfilePicture.h"
#include "cloud/oidc/SigningKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    const auto cut = in.find('\n');
    const std::string keys = in.substr(0, cut);
    const std::string token = cut == std::string::npos ? "" : in.substr(cut + 1);
    auto set = nlohmann::json::parse(keys, nullptr, false);
    auto parsed = cloud::oidc::ParseKeySet(set);
    if (auto t = cloud::oidc::SplitToken(token))
        for (const auto& k : parsed) cloud::oidc::VerifySignature(k, t->signingInput, t->signature);
    cloud::oidc::PhotoFromPicture(in);
    return 0;
}
