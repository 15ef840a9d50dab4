#include "cloud/auth/PasswordHasher.h"

#include <sodium.h>

#include <cstdlib>

#include <algorithm>

namespace cloud {

PasswordHasher::PasswordHasher(uint64_t opsLimit, size_t memLimitBytes, size_t maxAtOnce)
    : ops_(std::max<uint64_t>(opsLimit, crypto_pwhash_argon2id_OPSLIMIT_MIN)),
      mem_(std::max<size_t>(memLimitBytes, crypto_pwhash_argon2id_MEMLIMIT_MIN)),
      gate_(maxAtOnce) {
    if (sodium_init() < 0) std::abort();
}

std::optional<std::string> PasswordHasher::Hash(const std::string& password) const {
    char out[crypto_pwhash_argon2id_STRBYTES];
    HashGate::Pass pass(gate_);
    if (crypto_pwhash_argon2id_str(out, password.data(), password.size(), ops_, mem_) != 0) return std::nullopt;
    return std::string(out);
}

bool PasswordHasher::Verify(const std::string& stored, const std::string& password) const {
    if (stored.empty()) {
        VerifyNobody(password);
        return false;
    }
    HashGate::Pass pass(gate_);
    return crypto_pwhash_argon2id_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

// Made on first use rather than at start: the game's embedded service would
// otherwise pay a hash at every launch for a sign-in it may never see.
void PasswordHasher::VerifyNobody(const std::string& password) const {
    std::call_once(dummyOnce_, [&] {
        unsigned char secret[32];
        randombytes_buf(secret, sizeof secret);
        char out[crypto_pwhash_argon2id_STRBYTES];
        HashGate::Pass pass(gate_);
        if (crypto_pwhash_argon2id_str(out, reinterpret_cast<const char*>(secret), sizeof secret, ops_, mem_) == 0)
            dummy_ = out;
    });
    if (dummy_.empty()) return;
    HashGate::Pass pass(gate_);
    // Nothing can match a random password nobody knows; only the time counts.
    if (crypto_pwhash_argon2id_str_verify(dummy_.c_str(), password.data(), password.size()) == 0) return;
}

}  // namespace cloud
