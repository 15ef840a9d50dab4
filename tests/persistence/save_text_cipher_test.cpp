/*
 * Pins down the encrypted save text from both sides: Base64 over a 32-byte salt, a 32-byte vector
 * and padded CBC blocks. Texts pass through SaveTextCipher alone and through a separate reference
 * implementation, so a mistake made alike in encrypting and decrypting still shows. The later
 * tests damage the text, the key, the blocks or the padding and check which error code comes back.
 * Where random bytes decide the outcome, several tries are counted instead of one.
 */
#include <gtest/gtest.h>

#include <random>

#include "EarlierBuildFixtures.h"
#include "ReferenceSaveCipher.h"
#include "Scripts/persistence/Base64.h"
#include "Scripts/persistence/KeyDerivation.h"
#include "Scripts/persistence/Rijndael256.h"
#include "Scripts/persistence/SaveTextCipher.h"

namespace {

constexpr const char* kPassword = "MintHarbor";

// The result is dereferenced unchecked, so this is only for text already known to be valid Base64.
std::vector<uint8_t> Decoded(const std::string& text) { return *Base64::Decode(text); }

std::string Encrypted(std::string_view text) {
    Outcome<std::string> out = SaveTextCipher::Encrypt(text, kPassword);
    // An EXPECT does not end the test, so after a failed encryption the caller carries on with an
    // empty string, and value() is not touched.
    EXPECT_TRUE(out.ok());
    return out.ok() ? out.value() : std::string();
}

PersistErrorCode DecryptError(std::string_view text, std::string_view password = kPassword) {
    Outcome<std::string> out = SaveTextCipher::Decrypt(text, password);
    EXPECT_FALSE(out.ok()) << "decrypted to: " << (out.ok() ? out.value() : "");
    // On an unexpected success this returns NotRecord, a code that no caller here expects, so the
    // caller's own comparison fails too.
    return out.ok() ? PersistErrorCode::NotRecord : out.error().code;
}

TEST(SaveTextCipher, SizesFollowTheFormat) {
    // The size is 64 bytes of salt and vector plus 32 * (n / 32 + 1) for the padded text. For 1000
    // characters, 1000 / 32 is 31, so 32 blocks or 1024 bytes follow the 64, giving 1088.
    struct Case {
        size_t plainSize;
        size_t bytes;
    };
    // Empty: one whole block of padding. 32 bytes: a whole extra block. A
    // score of up to ten digits always fits one block.
    const Case cases[] = {{0, 96}, {1, 96}, {10, 96}, {31, 96}, {32, 128}, {33, 128}, {64, 160}, {1000, 1088}};
    for (const Case& c : cases) {
        const std::string text = Encrypted(std::string(c.plainSize, 'x'));
        EXPECT_EQ(Decoded(text).size(), c.bytes) << c.plainSize;
        EXPECT_EQ(SaveTextCipher::CipherSizeFor(c.plainSize), c.bytes);
        // Base64 writes four characters for every started group of three bytes: 96 bytes give 4 *
        // 32 = 128 characters, and 128 bytes give 4 * 43 = 172.
        EXPECT_EQ(text.size(), 4 * ((c.bytes + 2) / 3));
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    }
    EXPECT_EQ(Encrypted("").size(), 128u);
    EXPECT_EQ(Encrypted("2147483647").size(), 128u);
}

TEST(SaveTextCipher, RoundTripsTexts) {
    // The set covers an empty text, one that exactly fills a block and so needs a further block of
    // padding, multi-byte UTF-8 that must pass the text check, and a text of many blocks.
    const std::string texts[] = {"", "0", "1234", std::string(32, 'a'), "Zoë 🙂 ünïcødé", std::string(5000, 'q')};
    for (const std::string& text : texts) {
        Outcome<std::string> back = SaveTextCipher::Decrypt(Encrypted(text), kPassword);
        ASSERT_TRUE(back.ok()) << back.error().message;
        EXPECT_EQ(back.value(), text);
    }
}

TEST(SaveTextCipher, TwoEncryptionsDifferAndBothDecrypt) {
    const std::string a = Encrypted("{\"Score\": 1}");
    const std::string b = Encrypted("{\"Score\": 1}");
    EXPECT_NE(a, b);
    // Fresh salt and fresh vector each time, not just one of them.
    const std::vector<uint8_t> ba = Decoded(a);
    const std::vector<uint8_t> bb = Decoded(b);
    ASSERT_EQ(ba.size(), bb.size());
    EXPECT_FALSE(std::equal(ba.begin(), ba.begin() + 32, bb.begin())) << "salt";
    EXPECT_FALSE(std::equal(ba.begin() + 32, ba.begin() + 64, bb.begin() + 32)) << "vector";
    EXPECT_EQ(SaveTextCipher::Decrypt(a, kPassword).value(), "{\"Score\": 1}");
    EXPECT_EQ(SaveTextCipher::Decrypt(b, kPassword).value(), "{\"Score\": 1}");
}

TEST(SaveTextCipher, ReadsWhatTheIndependentImplementationWrote) {
    EXPECT_EQ(SaveTextCipher::Decrypt(kEarlierScore, kPassword).value(), "1234");

    std::mt19937 rng(99);
    for (int trial = 0; trial < 20; ++trial) {
        reference::Bytes salt(32), iv(32);
        for (auto& b : salt) b = static_cast<uint8_t>(rng());
        for (auto& b : iv) b = static_cast<uint8_t>(rng());
        // Lengths go up in sevens from 0 to 133, each trial with its own letter, so the padding
        // length varies and trial 0 covers the empty text.
        const std::string text(static_cast<size_t>(trial * 7), static_cast<char>('a' + trial));
        const std::string theirs = reference::Encrypt(text, kPassword, salt, iv);
        EXPECT_EQ(SaveTextCipher::Decrypt(theirs, kPassword).value(), text);
        // The other direction: the reference has to read our text, whose salt and vector it learns
        // only from the text itself.
        EXPECT_EQ(reference::Decrypt(Encrypted(text), kPassword).value(), text);

        SaveTextCipher::Salt s{};
        SaveTextCipher::Iv v{};
        std::copy(salt.begin(), salt.end(), s.begin());
        std::copy(iv.begin(), iv.end(), v.begin());
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
        // Encrypt picks a new salt and vector per call, so its output cannot be compared with a
        // fixed text. This form takes both from the caller, which makes the result repeatable.
        const auto ours = SaveTextCipher::EncryptBytesWith(std::span(bytes, text.size()), kPassword, s, v);
        EXPECT_EQ(Base64::Encode(ours.value()), theirs) << "byte-for-byte with the same salt and vector";
    }
}

TEST(SaveTextCipher, EveryMalformedTextIsRefused) {
    const std::string good = Encrypted("hello");
    const std::vector<uint8_t> bytes = Decoded(good);
    const auto encode = [](std::vector<uint8_t> b) { return Base64::Encode(b); };

    EXPECT_EQ(DecryptError("NoData"), PersistErrorCode::BadBase64);
    // One final line break (a file written by a shell) is taken; more is not.
    EXPECT_EQ(DecryptError(good + "\n\n"), PersistErrorCode::BadBase64);
    EXPECT_EQ(DecryptError(good + "\r\n\n"), PersistErrorCode::BadBase64);
    EXPECT_EQ(DecryptError(good + "\r"), PersistErrorCode::BadBase64);
    EXPECT_EQ(DecryptError(good + " "), PersistErrorCode::BadBase64);
    EXPECT_EQ(DecryptError("\n" + good), PersistErrorCode::BadBase64);
    EXPECT_EQ(SaveTextCipher::Decrypt(good + "\n", kPassword).value(), "hello");
    EXPECT_EQ(SaveTextCipher::Decrypt(good + "\r\n", kPassword).value(), "hello");
    // The good text is 128 characters with no '=' at its end, so cutting one leaves 127, which is
    // not a multiple of four.
    EXPECT_EQ(DecryptError(good.substr(0, good.size() - 1)), PersistErrorCode::BadBase64);
    EXPECT_EQ(DecryptError("*" + good.substr(1)), PersistErrorCode::BadBase64);
    EXPECT_EQ(DecryptError(""), PersistErrorCode::TooShort);
    // The smallest possible input is 96 bytes: salt, vector and one block. 95 bytes is one short
    // of that, and 64 has the salt and vector but no block at all.
    EXPECT_EQ(DecryptError(encode({bytes.begin(), bytes.begin() + 95})), PersistErrorCode::TooShort);
    EXPECT_EQ(DecryptError(encode({bytes.begin(), bytes.begin() + 64})), PersistErrorCode::TooShort);

    std::vector<uint8_t> partial = bytes;
    // 96 + 16 = 112 bytes is past the minimum, but the 48 bytes after the salt and vector are one
    // and a half blocks, so the length check on blocks must catch it.
    partial.resize(bytes.size() + 16, 0);
    EXPECT_EQ(DecryptError(encode(partial)), PersistErrorCode::PartialBlock);

}

// A wrong password or a flipped last byte decrypts to noise: the padding check
// refuses it, except about once in 256 salts, where the noise happens to end
// in valid padding (and then, nearly always, the text check refuses it). So
// over several salts: never the text, and refused by the padding check
// nearly always.
TEST(SaveTextCipher, AWrongKeyOrATamperedBlockNeverGivesTheText) {
    int refusedWrongKey = 0, refusedTampered = 0;
    for (int i = 0; i < 8; ++i) {
        const std::string good = Encrypted("hello");
        std::vector<uint8_t> tampered = Decoded(good);
        ASSERT_EQ(tampered.size(), 96u);
        // The flip must hit the cipher block, bytes 64 to 95, where one changed bit scrambles the
        // whole decrypted block. In the vector it would change just the matching bit of the first
        // plain block.
        tampered[95] ^= 0x01;
        const Outcome<std::string> wrongKey = SaveTextCipher::Decrypt(good, "WrongHarbor");
        const Outcome<std::string> flipped = SaveTextCipher::Decrypt(Base64::Encode(tampered), kPassword);
        for (const auto* out : {&wrongKey, &flipped}) {
            if (out->ok()) EXPECT_NE(out->value(), "hello");
            // Noise that passes the padding check is nearly always refused as text.
            else EXPECT_TRUE(out->error().code == PersistErrorCode::BadPadding || out->error().code == PersistErrorCode::NotUtf8)
                     << static_cast<int>(out->error().code);
        }
        // Only BadPadding counts here. A NotUtf8 refusal is accepted above but means that the
        // noise got past the padding check.
        const auto byPadding = [](const Outcome<std::string>& o) { return !o.ok() && o.error().code == PersistErrorCode::BadPadding; };
        refusedWrongKey += byPadding(wrongKey) ? 1 : 0;
        refusedTampered += byPadding(flipped) ? 1 : 0;
    }
    // Two misses in eight are allowed. With about one miss in 256 tries, three or more would come
    // up roughly once in 300,000 runs, so the test stays steady with random salts.
    EXPECT_GE(refusedWrongKey, 6);
    EXPECT_GE(refusedTampered, 6);
}

// Forges salt | vector | CBC(block) with no padding step, so the decrypted
// block's last bytes are whatever the case says.
std::vector<uint8_t> WithRawLastBlock(const std::vector<uint8_t>& block) {
    const SaveTextCipher::Salt salt{};
    const Rijndael256::Block iv{};
    // The 1000 rounds and the 32-byte key length must match what DecryptBytes derives with.
    // Otherwise the block would decrypt to noise and the valid cases would fail.
    const std::vector<uint8_t> key = KeyDerivation::Pbkdf2HmacSha1(kPassword, salt, 1000, 32);
    Rijndael256::Key k{};
    std::copy(key.begin(), key.end(), k.begin());
    // These 64 zero bytes stand for the salt and the vector. They must equal the zero-filled salt
    // and iv used above, because DecryptBytes reads both from here.
    std::vector<uint8_t> out(64, 0);
    std::vector<uint8_t> body(block.size());
    Rijndael256(k).EncryptCbc(iv, block, body);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TEST(SaveTextCipher, PaddingIsCheckedWhole) {
    struct Case {
        const char* name;
        std::vector<uint8_t> tail;  // last bytes of the one plain block; the rest is 'z'
        bool valid;
    };
    // The last byte is the count, and that many final bytes must all equal it. 0x21 is 33, more
    // than a block holds. In the uneven run the count 3 reaches back to a 0x02, and in the short
    // run the count 4 reaches back to 0x7a, the filler 'z'.
    const Case cases[] = {
        {"one byte of padding", {0x01}, true},
        {"a whole block of padding", std::vector<uint8_t>(32, 0x20), true},
        {"zero count", {0x00}, false},
        {"count over the block", {0x21}, false},
        {"uneven run", {0x02, 0x03, 0x03}, false},
        {"run shorter than its count", {0x7a, 0x04, 0x04, 0x04}, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block(32, 'z');
        // The tail is laid over the end of the filler, so its last byte is also the block's last
        // byte, the one read as the count.
        std::copy(c.tail.begin(), c.tail.end(), block.end() - static_cast<std::ptrdiff_t>(c.tail.size()));
        const auto plain = SaveTextCipher::DecryptBytes(WithRawLastBlock(block), kPassword);
        EXPECT_EQ(plain.ok(), c.valid) << c.name;
        if (!c.valid && !plain.ok()) {
            EXPECT_EQ(plain.error().code, PersistErrorCode::BadPadding) << c.name;
        }
        if (c.valid && plain.ok()) {
            // The count is what gets removed: 0x01 leaves 31 bytes, and 0x20 leaves none, which is
            // still a valid result.
            EXPECT_EQ(plain.value().size(), 32u - c.tail.back()) << c.name;
        }
    }
}

TEST(SaveTextCipher, PlainBytesThatAreNotUtf8AreRefusedAsText) {
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is not a continuation byte (0x80 to 0xBF), so
    // the sequence is broken.
    const std::vector<uint8_t> notUtf8 = {'a', 0xC3, 0x28, 'b'};
    const std::string text = Base64::Encode(SaveTextCipher::EncryptBytes(notUtf8, kPassword).value());
    EXPECT_EQ(DecryptError(text), PersistErrorCode::NotUtf8);
    // The byte form has no opinion on text.
    EXPECT_EQ(SaveTextCipher::DecryptBytes(*Base64::Decode(text), kPassword).value(), notUtf8);
}

}  // namespace
