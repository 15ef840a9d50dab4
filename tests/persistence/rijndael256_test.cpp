// Our Rijndael-256 against libmcrypt's independent "rijndael-256".
#include <gtest/gtest.h>

#include <random>

#include "Hex.h"
#include "ReferenceSaveCipher.h"
#include "Scripts/persistence/Rijndael256.h"

namespace {

using reference::Bytes;

Bytes RandomBytes(std::mt19937& rng, size_t n) {
    Bytes out(n);
    // Each draw keeps only its low eight bits. The engines are seeded with constants, so a failing
    // trial shows the same bytes again on the next run.
    for (auto& b : out) b = static_cast<uint8_t>(rng());
    return out;
}

Rijndael256::Key ToKey(const Bytes& b) {
    Rijndael256::Key k{};
    // The copy runs for the length of the input, so b must hold no more bytes than the key. A
    // shorter one would leave zeros at the end.
    std::copy(b.begin(), b.end(), k.begin());
    return k;
}

TEST(Rijndael256, CbcMatchesLibmcryptBothWays) {
    std::mt19937 rng(20240601);
    for (int trial = 0; trial < 300; ++trial) {
        const Bytes key = RandomBytes(rng, 32);
        const Bytes iv = RandomBytes(rng, 32);
        // CBC is tested here without padding, so lengths must be whole 32-byte blocks. They cycle
        // from one to seven blocks: trial 0 gives 32 bytes, trial 6 gives 224 and trial 7 gives 32
        // again.
        const Bytes plain = RandomBytes(rng, 32 * (1 + trial % 7));
        const Rijndael256 cipher(ToKey(key));
        Rijndael256::Block chain{};
        std::copy(iv.begin(), iv.end(), chain.begin());

        Bytes ours(plain.size());
        cipher.EncryptCbc(chain, plain, ours);
        ASSERT_EQ(ToHex(ours), ToHex(reference::McryptCbcEncrypt(key, iv, plain))) << "trial " << trial;

        // Decrypt what libmcrypt made, not just our own output.
        const Bytes theirs = reference::McryptCbcEncrypt(key, iv, plain);
        Bytes back(theirs.size());
        // The starting vector is used a second time, which works because encrypting does not
        // advance chain.
        cipher.DecryptCbc(chain, theirs, back);
        ASSERT_EQ(back, plain) << "trial " << trial;
    }
}

TEST(Rijndael256, SingleBlockEdgeKeysMatchLibmcrypt) {
    const Bytes zero(32, 0x00);
    const Bytes ones(32, 0xff);
    Bytes counting(32);
    for (size_t i = 0; i < 32; ++i) counting[i] = static_cast<uint8_t>(i);
    for (const Bytes& key : {zero, ones, counting}) {
        for (const Bytes& block : {zero, ones, counting}) {
            uint8_t out[32];
            Rijndael256(ToKey(key)).EncryptBlock(block.data(), out);
            // With a zero vector, one CBC block is one plain block encryption.
            EXPECT_EQ(ToHex(out, 32), ToHex(reference::McryptCbcEncrypt(key, zero, block)));
        }
    }
}

// Pinned answer for the all-zero key and block, as both implementations give
// it; it guards the tables against a change that breaks old saves.
TEST(Rijndael256, ZeroKeyZeroBlockKnownAnswer) {
    const Rijndael256 cipher(Rijndael256::Key{});
    const uint8_t zero[32] = {};
    uint8_t out[32];
    cipher.EncryptBlock(zero, out);
    EXPECT_EQ(ToHex(out, 32), "c6227e7740b7e53b5cb77865278eab0726f62366d9aabad908936123a1fc8af3");
    uint8_t back[32];
    cipher.DecryptBlock(out, back);
    EXPECT_EQ(ToHex(back, 32), ToHex(zero, 32));
}

TEST(Rijndael256, CbcInPlaceEqualsOutOfPlace) {
    std::mt19937 rng(7);
    const Bytes key = RandomBytes(rng, 32);
    Bytes data = RandomBytes(rng, 96);
    const Bytes original = data;
    const Rijndael256 cipher(ToKey(key));
    const Rijndael256::Block iv{};
    Bytes separate(data.size());
    // The separate output has to be made first, since the next call overwrites the plain text in
    // data.
    cipher.EncryptCbc(iv, data, separate);
    cipher.EncryptCbc(iv, data, data);
    EXPECT_EQ(data, separate);
    // Decrypting in place needs care in the cipher: each block's ciphertext is also XORed into the
    // block after it, so it must not be lost before that use.
    cipher.DecryptCbc(iv, data, data);
    EXPECT_EQ(data, original);
}

}  // namespace
