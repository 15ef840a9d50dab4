#pragma once
// Rijndael with a 256-bit block and a 256-bit key (Nb = 8, Nk = 8, 14 rounds).
// This is not AES: AES fixes the block at 128 bits. The save format needs the
// wide block, and no maintained library ships it, so we carry our own.
// Table-driven; the tables are computed at compile time from the field maths.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

class Rijndael256 {
public:
    static constexpr size_t kBlockSize = 32;
    static constexpr size_t kKeySize = 32;
    using Block = std::array<uint8_t, kBlockSize>;
    using Key = std::array<uint8_t, kKeySize>;

    explicit Rijndael256(const Key& key);

    void EncryptBlock(const uint8_t* in, uint8_t* out) const;
    void DecryptBlock(const uint8_t* in, uint8_t* out) const;

    // CBC over whole blocks; data.size() must be a multiple of kBlockSize.
    // In place is fine (out == in).
    void EncryptCbc(const Block& iv, std::span<const uint8_t> in, std::span<uint8_t> out) const;
    void DecryptCbc(const Block& iv, std::span<const uint8_t> in, std::span<uint8_t> out) const;

private:
    static constexpr int kRounds = 14;
    static constexpr int kColumns = 8;
    static constexpr int kWords = kColumns * (kRounds + 1);

    std::array<uint32_t, kWords> encKeys_{};
    std::array<uint32_t, kWords> decKeys_{};
};
