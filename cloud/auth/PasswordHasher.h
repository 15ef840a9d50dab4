#pragma once
// Argon2id through libsodium. The stored string carries its own cost, so hashes
// made at an older cost keep verifying after the setting changes. Every hash
// and check passes a gate that bounds how many run at once (their memory).
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "cloud/auth/HashGate.h"

namespace cloud {

class PasswordHasher {
public:
    // `maxAtOnce`: hashes that may run at the same time; the rest wait.
    PasswordHasher(uint64_t opsLimit, size_t memLimitBytes, size_t maxAtOnce);

    // nullopt when the hash could not be made (out of memory).
    std::optional<std::string> Hash(const std::string& password) const;
    bool Verify(const std::string& stored, const std::string& password) const;
    // The same work as a Verify against a real account, always false: a
    // sign-in to an address nobody has takes as long as a wrong password.
    void VerifyNobody(const std::string& password) const;

    const HashGate& gate() const { return gate_; }

private:
    uint64_t ops_;
    size_t mem_;
    mutable HashGate gate_;
    mutable std::once_flag dummyOnce_;
    mutable std::string dummy_;  // a hash of a random password at the current cost
};

}  // namespace cloud
