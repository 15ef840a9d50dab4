/*
 * Checks Base64 in both directions against known pairs, then checks that Decode gives nothing for
 * text outside the padded standard form.
 */
#include <gtest/gtest.h>

#include "Scripts/persistence/Base64.h"

namespace {

std::string Bytes(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

TEST(Base64, Rfc4648Vectors) {
    // The last pair brings in both special characters: 0xfb 0xff splits into the six-bit groups
    // 62, 63 and 60, which give "+/8" and one pad character.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="},
    };
    for (const auto& [plain, encoded] : vectors) {
        const auto* p = reinterpret_cast<const uint8_t*>(plain.data());
        EXPECT_EQ(Base64::Encode(std::span(p, plain.size())), encoded);
        const auto decoded = Base64::Decode(encoded);
        // This check has to be fatal, since the next line dereferences decoded.
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(Bytes(*decoded), plain);
    }
}

TEST(Base64, RefusesAnythingNotCanonicalInShape) {
    const char* bad[] = {
        "Zg",        // no padding
        "Zg=",       // short
        "Z===",      // three pad characters
        "Zg==Zg==",  // padding in the middle
        "Zm9v\n",    // line break
        " Zm9v",     // space
        "Zm9-",      // URL-safe alphabet
        "Zm9_",
        "Zm\09v",
        "====",
    };
    for (const char* text : bad) EXPECT_FALSE(Base64::Decode(text)) << text;
}

}  // namespace
