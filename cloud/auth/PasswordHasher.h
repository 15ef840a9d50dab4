#pragma once
// Argon2id through libsodium. The stored string carries its own cost, so hashes
// made at an older cost keep verifying after the setting changes.
#include <cstdint>
#include <optional>
#include <string>

namespace cloud {

class PasswordHasher {
public:
    PasswordHasher(uint64_t opsLimit, size_t memLimitBytes);

    // nullopt when the hash could not be made (out of memory).
    std::optional<std::string> Hash(const std::string& password) const;
    bool Verify(const std::string& stored, const std::string& password) const;

private:
    uint64_t ops_;
    size_t mem_;
};

}  // namespace cloud
