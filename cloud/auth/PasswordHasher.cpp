#include "cloud/auth/PasswordHasher.h"

#include <sodium.h>

#include <cstdlib>

#include <algorithm>

namespace cloud {

PasswordHasher::PasswordHasher(uint64_t opsLimit, size_t memLimitBytes)
    : ops_(std::max<uint64_t>(opsLimit, crypto_pwhash_argon2id_OPSLIMIT_MIN)),
      mem_(std::max<size_t>(memLimitBytes, crypto_pwhash_argon2id_MEMLIMIT_MIN)) {
    if (sodium_init() < 0) std::abort();
}

std::optional<std::string> PasswordHasher::Hash(const std::string& password) const {
    char out[crypto_pwhash_argon2id_STRBYTES];
    if (crypto_pwhash_argon2id_str(out, password.data(), password.size(), ops_, mem_) != 0) return std::nullopt;
    return std::string(out);
}

bool PasswordHasher::Verify(const std::string& stored, const std::string& password) const {
    if (stored.empty()) return false;
    return crypto_pwhash_argon2id_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

}  // namespace cloud
