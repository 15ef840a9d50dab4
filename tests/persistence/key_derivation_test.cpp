// PBKDF2-HMAC-SHA1 against the RFC 6070 vectors.
#include <gtest/gtest.h>

#include "Hex.h"
#include "Scripts/persistence/KeyDerivation.h"

namespace {

// One known case. Password and salt are strings and not character pointers because they may hold
// zero bytes. `expected` has two hex digits for each of the `length` bytes.
struct Vector {
    std::string password;
    std::string salt;
    int iterations;
    size_t length;
    const char* expected;
};

TEST(KeyDerivation, Rfc6070Vectors) {
    using namespace std::string_literals;
    // SHA-1 gives 20 bytes a block, so length 25 needs a second block cut to 5 bytes, and 16 cuts
    // the first. The s suffix keeps the zero bytes in the last case.
    const Vector vectors[] = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {"pass\0word"s, "sa\0lt"s, 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const Vector& v : vectors) {
        const auto* salt = reinterpret_cast<const uint8_t*>(v.salt.data());
        const std::vector<uint8_t> key =
            KeyDerivation::Pbkdf2HmacSha1(v.password, std::span(salt, v.salt.size()), v.iterations, v.length);
        EXPECT_EQ(ToHex(key), v.expected) << v.password << " / " << v.iterations;
    }
}

TEST(KeyDerivation, RefusesNonsenseIterationCount) {
    const uint8_t salt[4] = {1, 2, 3, 4};
    // Zero rounds would derive nothing, so the answer is an empty key instead of 32 bytes, and a
    // caller has to look for that.
    EXPECT_TRUE(KeyDerivation::Pbkdf2HmacSha1("pw", salt, 0, 32).empty());
}

}  // namespace
