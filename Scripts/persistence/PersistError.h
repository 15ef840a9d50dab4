#pragma once
// Why reading or writing a save text failed. Every failure of the save-text
// cipher and of the record readers is one of these; the caller tests for it
// and carries on with its state unchanged.
#include <string>

enum class PersistErrorCode {
    BadBase64,            // not standard Base64 (alphabet, length, "=" padding)
    TooShort,             // fewer than the 96 bytes of salt, vector and one block
    PartialBlock,         // cipher part not a whole number of 32-byte blocks
    BadPadding,           // PKCS #7 padding wrong after decryption (wrong password, usually)
    NotUtf8,              // plain bytes are not UTF-8 text
    RandomUnavailable,    // the secure random source failed
    KeyDerivationFailed,  // PBKDF2 refused to run
    NotJson,              // plain text is not JSON
    NotRecord,            // JSON, but not the record asked for
    BadScore,             // the enciphered score is not a decimal integer
};

struct PersistError {
    PersistErrorCode code;
    std::string message;  // one readable line; never holds a password or plain save text
};
