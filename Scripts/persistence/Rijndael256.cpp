/*
 * Implements Rijndael with 256-bit blocks and a 256-bit key, plus CBC chaining over whole blocks.
 * Compile-time field arithmetic builds the S-boxes, and these build the round tables. The
 * constructor expands the key into separate encryption and decryption schedules, which the block
 * functions only read. The CBC functions call those once per 32-byte block and neither add nor
 * remove padding, so callers must pass whole blocks.
 */
#include "Scripts/persistence/Rijndael256.h"

#include <cassert>
#include <cstring>

namespace {

// --- GF(2^8) arithmetic, only ever evaluated at compile time -----------------

constexpr uint8_t Xtime(uint8_t x) {
    // Multiplies by x; when the top bit is shifted out, XOR with 0x1b reduces the result back to a
    // byte, so 0x80 becomes 0x1b.
    return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1b : 0x00));
}

constexpr uint8_t Mul(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    // Shift-and-add multiplication: each set bit of b adds in a at its current doubling. For b = 3
    // the product is a ^ Xtime(a).
    while (b != 0) {
        if (b & 1) product ^= a;
        a = Xtime(a);
        b = static_cast<uint8_t>(b >> 1);
    }
    return product;
}

constexpr uint8_t Inverse(uint8_t x) {
    if (x == 0) return 0;
    // x^254 = x^-1 in GF(2^8).
    uint8_t result = 1;
    uint8_t base = x;
    // Square-and-multiply: base runs through x, x^2, x^4 and so on, and the set bits of 254 pick
    // x^2 to x^128, whose exponents sum to 254.
    for (int e = 254; e > 0; e >>= 1) {
        if (e & 1) result = Mul(result, base);
        base = Mul(base, base);
    }
    return result;
}

constexpr uint8_t Rotl8(uint8_t x, int n) {
    return static_cast<uint8_t>((x << n) | (x >> (8 - n)));
}

constexpr std::array<uint8_t, 256> MakeSbox() {
    std::array<uint8_t, 256> box{};
    for (int i = 0; i < 256; ++i) {
        const uint8_t b = Inverse(static_cast<uint8_t>(i));
        // The affine step after inversion; input 0 has inverse 0 and therefore maps to 0x63.
        box[i] = static_cast<uint8_t>(b ^ Rotl8(b, 1) ^ Rotl8(b, 2) ^ Rotl8(b, 3) ^ Rotl8(b, 4) ^ 0x63);
    }
    return box;
}

constexpr std::array<uint8_t, 256> kSbox = MakeSbox();

constexpr std::array<uint8_t, 256> MakeInvSbox() {
    std::array<uint8_t, 256> box{};
    // Swaps index and value, so kInvSbox[0x63] is 0. This fills every entry because the S-box maps
    // no two bytes to the same value.
    for (int i = 0; i < 256; ++i) box[kSbox[i]] = static_cast<uint8_t>(i);
    return box;
}

constexpr std::array<uint8_t, 256> kInvSbox = MakeInvSbox();

constexpr uint32_t Word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return (uint32_t{b0} << 24) | (uint32_t{b1} << 16) | (uint32_t{b2} << 8) | uint32_t{b3};
}

// Zero is handled apart because shifting a 32-bit word by 32 is undefined.
constexpr uint32_t Rotr32(uint32_t x, int n) { return n == 0 ? x : (x >> n) | (x << (32 - n)); }

using Table = std::array<std::array<uint32_t, 256>, 4>;

// Row 0 sits in the top byte of a column word. Table r is table 0 rotated by
// r bytes, so one lookup per state byte does SubBytes and MixColumns at once.
constexpr Table MakeEncTables() {
    Table t{};
    for (int i = 0; i < 256; ++i) {
        const uint8_t s = kSbox[i];
        // The bytes 2, 1, 1, 3 are the first column of the MixColumns matrix, from row 0 down; the
        // rotations below give the other three columns.
        const uint32_t w = Word(Mul(s, 2), s, s, Mul(s, 3));
        for (int r = 0; r < 4; ++r) t[r][i] = Rotr32(w, 8 * r);
    }
    return t;
}

constexpr Table MakeDecTables() {
    Table t{};
    for (int i = 0; i < 256; ++i) {
        const uint8_t s = kInvSbox[i];
        // The same layout with the inverse matrix's first column: 14, 9, 13, 11.
        const uint32_t w = Word(Mul(s, 14), Mul(s, 9), Mul(s, 13), Mul(s, 11));
        for (int r = 0; r < 4; ++r) t[r][i] = Rotr32(w, 8 * r);
    }
    return t;
}

constexpr Table kEnc = MakeEncTables();
constexpr Table kDec = MakeDecTables();

// ShiftRows offsets for a 256-bit block: rows 1, 2, 3 move by 1, 3 and 4 columns.
constexpr int kShift1 = 1;
constexpr int kShift2 = 3;
constexpr int kShift3 = 4;
constexpr int kNb = 8;

constexpr uint8_t Byte(uint32_t w, int row) { return static_cast<uint8_t>(w >> (24 - 8 * row)); }

uint32_t SubWord(uint32_t w) {
    return Word(kSbox[Byte(w, 0)], kSbox[Byte(w, 1)], kSbox[Byte(w, 2)], kSbox[Byte(w, 3)]);
}

// InvMixColumns of one column word, via the decryption tables of S(x) = identity.
uint32_t InvMixColumn(uint32_t w) {
    // kDec applies the inverse S-box itself, so passing each byte through kSbox first cancels it
    // and leaves only the column mix.
    return kDec[0][kSbox[Byte(w, 0)]] ^ kDec[1][kSbox[Byte(w, 1)]] ^ kDec[2][kSbox[Byte(w, 2)]] ^
           kDec[3][kSbox[Byte(w, 3)]];
}

void Load(const uint8_t* in, uint32_t* s) {
    for (int c = 0; c < kNb; ++c) s[c] = Word(in[4 * c], in[4 * c + 1], in[4 * c + 2], in[4 * c + 3]);
}

void Store(const uint32_t* s, uint8_t* out) {
    for (int c = 0; c < kNb; ++c) {
        for (int r = 0; r < 4; ++r) out[4 * c + r] = Byte(s[c], r);
    }
}

}  // namespace

Rijndael256::Rijndael256(const Key& key) {
    constexpr int nk = 8;
    for (int i = 0; i < nk; ++i) encKeys_[i] = Word(key[4 * i], key[4 * i + 1], key[4 * i + 2], key[4 * i + 3]);
    uint8_t rcon = 1;
    for (int i = nk; i < kWords; ++i) {
        uint32_t temp = encKeys_[i - 1];
        // Every eighth word is rotated by one byte, substituted and given a round constant. The
        // word halfway between is only substituted, an extra step Rijndael has for keys longer
        // than six words.
        if (i % nk == 0) {
            temp = SubWord((temp << 8) | (temp >> 24)) ^ (uint32_t{rcon} << 24);
            rcon = Xtime(rcon);
        } else if (i % nk == 4) {
            temp = SubWord(temp);
        }
        encKeys_[i] = encKeys_[i - nk] ^ temp;
    }
    // Equivalent inverse cipher: round keys in reverse, middle rounds through InvMixColumns.
    for (int round = 0; round <= kRounds; ++round) {
        for (int c = 0; c < kNb; ++c) {
            const uint32_t w = encKeys_[(kRounds - round) * kNb + c];
            // InvMixColumns is linear, so mixing the middle round keys in advance lets
            // DecryptBlock add them after its table lookups. The first and last keys are used
            // outside any mixing and stay as they are.
            const bool middle = round != 0 && round != kRounds;
            decKeys_[round * kNb + c] = middle ? InvMixColumn(w) : w;
        }
    }
}

void Rijndael256::EncryptBlock(const uint8_t* in, uint8_t* out) const {
    uint32_t s[kNb];
    uint32_t t[kNb];
    Load(in, s);
    for (int c = 0; c < kNb; ++c) s[c] ^= encKeys_[c];
    for (int round = 1; round < kRounds; ++round) {
        const uint32_t* rk = &encKeys_[round * kNb];
        for (int c = 0; c < kNb; ++c) {
            // Each output column gathers one byte per row from the shifted columns; for c = 7, row
            // 3 comes from column (7 + 4) % 8 = 3. Results go to t because s is still being read
            // for later columns.
            t[c] = kEnc[0][Byte(s[c], 0)] ^ kEnc[1][Byte(s[(c + kShift1) % kNb], 1)] ^
                   kEnc[2][Byte(s[(c + kShift2) % kNb], 2)] ^ kEnc[3][Byte(s[(c + kShift3) % kNb], 3)] ^ rk[c];
        }
        std::memcpy(s, t, sizeof s);
    }
    const uint32_t* rk = &encKeys_[kRounds * kNb];
    for (int c = 0; c < kNb; ++c) {
        // The last round has no MixColumns, so it uses the plain S-box instead of the tables.
        t[c] = Word(kSbox[Byte(s[c], 0)], kSbox[Byte(s[(c + kShift1) % kNb], 1)],
                    kSbox[Byte(s[(c + kShift2) % kNb], 2)], kSbox[Byte(s[(c + kShift3) % kNb], 3)]) ^
               rk[c];
    }
    Store(t, out);
}

void Rijndael256::DecryptBlock(const uint8_t* in, uint8_t* out) const {
    uint32_t s[kNb];
    uint32_t t[kNb];
    Load(in, s);
    for (int c = 0; c < kNb; ++c) s[c] ^= decKeys_[c];
    for (int round = 1; round < kRounds; ++round) {
        const uint32_t* rk = &decKeys_[round * kNb];
        for (int c = 0; c < kNb; ++c) {
            // Rows shift the opposite way from encryption. Adding kNb first keeps the index from
            // going negative: for c = 0, row 1 comes from column (0 + 8 - 1) % 8 = 7.
            t[c] = kDec[0][Byte(s[c], 0)] ^ kDec[1][Byte(s[(c + kNb - kShift1) % kNb], 1)] ^
                   kDec[2][Byte(s[(c + kNb - kShift2) % kNb], 2)] ^
                   kDec[3][Byte(s[(c + kNb - kShift3) % kNb], 3)] ^ rk[c];
        }
        std::memcpy(s, t, sizeof s);
    }
    const uint32_t* rk = &decKeys_[kRounds * kNb];
    for (int c = 0; c < kNb; ++c) {
        t[c] = Word(kInvSbox[Byte(s[c], 0)], kInvSbox[Byte(s[(c + kNb - kShift1) % kNb], 1)],
                    kInvSbox[Byte(s[(c + kNb - kShift2) % kNb], 2)],
                    kInvSbox[Byte(s[(c + kNb - kShift3) % kNb], 3)]) ^
               rk[c];
    }
    Store(t, out);
}

void Rijndael256::EncryptCbc(const Block& iv, std::span<const uint8_t> in, std::span<uint8_t> out) const {
    assert(in.size() % kBlockSize == 0 && out.size() >= in.size());
    Block chain = iv;
    for (size_t off = 0; off < in.size(); off += kBlockSize) {
        // Mixes the plain block into the previous cipher block, or the vector for the first one.
        // The result is both this block's output and the next one's chain value.
        for (size_t i = 0; i < kBlockSize; ++i) chain[i] ^= in[off + i];
        // Input and output may be the same buffer, because EncryptBlock loads the whole block
        // before it stores anything.
        EncryptBlock(chain.data(), chain.data());
        std::memcpy(out.data() + off, chain.data(), kBlockSize);
    }
}

void Rijndael256::DecryptCbc(const Block& iv, std::span<const uint8_t> in, std::span<uint8_t> out) const {
    assert(in.size() % kBlockSize == 0 && out.size() >= in.size());
    Block chain = iv;
    Block cipher{};
    Block plain{};
    for (size_t off = 0; off < in.size(); off += kBlockSize) {
        std::memcpy(cipher.data(), in.data() + off, kBlockSize);  // in may alias out
        DecryptBlock(cipher.data(), plain.data());
        for (size_t i = 0; i < kBlockSize; ++i) out[off + i] = plain[i] ^ chain[i];
        // Chains on the saved copy, since with a shared buffer the input block has just been
        // overwritten with plain bytes.
        chain = cipher;
    }
}
