#pragma once
// Signs and checks ID tokens without a look-up per request.
//
// An ID token is the claims (key, expiry, sign-in time, session, user)
// signed with an Ed25519 key, in URL-safe Base64. The keys live in the store
// (`token_keys`) so every instance of a fleet checks what any of them signed;
// a new one is made when the newest is `rotationMs` old, and one is accepted
// until the last token it could have signed has expired. An instance signs
// with a key only once it has read it back from the store (a committed key),
// except when it has none at all: then the key is made in the signing
// transaction, so the token and its key commit or roll back together.
//
// With a seal (32 bytes from the operator's settings) the secret halves are
// stored sealed by it; an instance that cannot open a key still checks its
// tokens (the public half is plain) but signs with a key of its own.
//
// A session is the refresh token an ID token came from. Ending one (sign-out,
// new sign-in data, account deletion) writes its id to `token_revocations`;
// each instance reads the keys and the revocations at most `pollMs` apart,
// on the request that finds them older, so a revoked session's ID tokens
// stop reading everywhere within `pollMs` of the revoke's commit.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "cloud/sql/SqlConnection.h"

namespace cloud {

struct IdClaims {
    std::string uid;
    std::string session;  // 32 hex digits
    int64_t authTimeMs = 0;
    int64_t expiresMs = 0;
};

enum class SignatureCheck { Valid, Expired, Unknown, Revoked };

class TokenKeyring {
public:
    // `seal`: empty, or the 32 bytes that seal the keys' secret halves.
    TokenKeyring(int64_t idLifetimeMs, int64_t rotationMs, int64_t pollMs, std::string seal = "");
    ~TokenKeyring();

    // In the caller's write transaction (a key may be written there).
    std::string Sign(SqlConnection& conn, const IdClaims& claims, int64_t nowMs);
    SignatureCheck Check(SqlConnection& conn, const std::string& token, int64_t nowMs, IdClaims& claims);
    // Whether the token reads, decided from what this instance already holds
    // (keys and revocations read within `pollMs`, the token checked before):
    // true only for a valid one. False also when that cannot be told without
    // the store or a signature check; Check then gives the answer.
    bool CheckKept(const std::string& token, int64_t nowMs, IdClaims& claims);
    // The claims of a token whose signature holds, expired or not (for sign-out).
    bool Open(SqlConnection& conn, const std::string& token, int64_t nowMs, IdClaims& claims);

    // Ends sessions, in the caller's write transaction.
    void RevokeSessions(SqlConnection& conn, const std::vector<std::string>& sessions, int64_t nowMs);

    // Whether an ID token has this form (an older store's tokens are random).
    static bool LooksSigned(const std::string& token);
    // The longest token accepted; anything longer is refused unread.
    static constexpr size_t kMaxTokenChars = 400;

private:
    struct Key {
        unsigned char pk[32];
        unsigned char sk[64];
        int64_t createdMs = 0;
        bool canSign = false;  // its secret half was read (not sealed by another seal)
        Key() = default;
        Key(const Key&) = default;
        Key& operator=(const Key&) = default;
        ~Key();  // the secret half is wiped
    };
    struct State {
        std::map<int64_t, Key> keys;                             // by id
        std::unordered_map<std::string, int64_t> revoked;        // session -> when its tokens have expired anyway
        int64_t polledMs = INT64_MIN;                            // the service clock when read
    };

    // The state no older than `maxAgeMs`, read again from the store when it is.
    std::shared_ptr<const State> Current(SqlConnection& conn, int64_t nowMs, int64_t maxAgeMs);
    void Poll(SqlConnection& conn, int64_t nowMs);
    bool Accepted(const Key& k, int64_t nowMs) const;
    int64_t NewKey(SqlConnection& conn, int64_t nowMs, Key& key);
    // Decodes and checks the signature; the key's id on success.
    bool Verify(const State& s, const std::string& token, IdClaims& claims, int64_t& keyId) const;

    std::string SecretText(const Key& key) const;
    bool OpenSecret(const std::string& text, Key& key) const;

    int64_t idLifetimeMs_;
    int64_t rotationMs_;
    int64_t pollMs_;
    std::string seal_;
    std::atomic<std::shared_ptr<const State>> state_;
    std::mutex pollMutex_;
    std::atomic<int64_t> rotationAskedMs_{INT64_MIN};
    // A key made or a session ended here bumps `marks_`: the keys and
    // revocations are read again at the next check. `readMarks_` is how many
    // marks the state held was read after; it moves on only once a read has
    // stored its state, so a check meanwhile waits for it rather than take
    // the state from before.
    std::atomic<uint64_t> marks_{0}, readMarks_{0};
    bool Stale() const { return readMarks_.load() != marks_.load(); }
    void MarkStale() { marks_.fetch_add(1); }

    // Tokens whose signature held, so a player's next read skips the check
    // (about 50 us of CPU); the key's acceptance, the revocations and the
    // expiry are still looked at every time. In shards, each cleared when full.
    struct Checked {
        IdClaims claims;
        int64_t keyId = 0;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Checked> tokens;
    };
    static constexpr size_t kShards = 16;
    static constexpr size_t kCheckedPerShard = 1024;
    Shard shards_[kShards];
};

}  // namespace cloud
