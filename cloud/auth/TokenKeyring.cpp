#include "cloud/auth/TokenKeyring.h"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace cloud {
namespace {

constexpr unsigned char kVersion = 1;
// version, key id, expiry, sign-in time, session
constexpr size_t kHeadBytes = 1 + 8 + 8 + 8 + 16;
constexpr size_t kMaxUidBytes = 64;
// Clocks of a fleet's hosts may differ by this much; a key is taken from
// this long before its making, and kept this long past its last token.
constexpr int64_t kSlackMs = 10 * 60 * 1000;
// A revocation committed up to this long after the time it carries (a slow
// transaction, another host's clock) is still read by the next poll.
constexpr int64_t kLookBackMs = 60 * 1000;
// A token under a key this instance has not read makes it read the keys
// again, at most this often (a forger can name any key).
constexpr int64_t kUnknownKeyPollMs = 100;
constexpr const char* kSealedPrefix = "s1:";

void EnsureSodium() {
    if (sodium_init() < 0) std::abort();
}

void PutInt(unsigned char* at, int64_t v) {
    auto u = static_cast<uint64_t>(v);
    for (int i = 7; i >= 0; --i) {
        at[i] = static_cast<unsigned char>(u & 0xff);
        u >>= 8;
    }
}

int64_t GetInt(const unsigned char* at) {
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u = (u << 8) | at[i];
    return static_cast<int64_t>(u);
}

std::string Hex(const unsigned char* bytes, size_t n) {
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, n);
    out.pop_back();
    return out;
}

bool FromHex(const std::string& hex, unsigned char* out, size_t n) {
    size_t len = 0;
    return hex.size() == n * 2 && sodium_hex2bin(out, n, hex.data(), hex.size(), nullptr, &len, nullptr) == 0 &&
           len == n;
}

}  // namespace

TokenKeyring::Key::~Key() { sodium_memzero(sk, sizeof sk); }

TokenKeyring::TokenKeyring(int64_t idLifetimeMs, int64_t rotationMs, int64_t pollMs, std::string seal)
    : idLifetimeMs_(idLifetimeMs), rotationMs_(rotationMs), pollMs_(pollMs), seal_(std::move(seal)) {
    if (!seal_.empty() && seal_.size() != crypto_secretbox_KEYBYTES) seal_.clear();
}

TokenKeyring::~TokenKeyring() { sodium_memzero(seal_.data(), seal_.size()); }

// "s1:" and the nonce and the sealed secret in hex, or the secret in hex.
std::string TokenKeyring::SecretText(const Key& key) const {
    if (seal_.empty()) return Hex(key.sk, sizeof key.sk);
    unsigned char box[crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + sizeof key.sk];
    randombytes_buf(box, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box + crypto_secretbox_NONCEBYTES, key.sk, sizeof key.sk, box,
                          reinterpret_cast<const unsigned char*>(seal_.data()));
    return kSealedPrefix + Hex(box, sizeof box);
}

bool TokenKeyring::OpenSecret(const std::string& text, Key& key) const {
    if (text.rfind(kSealedPrefix, 0) != 0) return FromHex(text, key.sk, sizeof key.sk);
    unsigned char box[crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + sizeof key.sk];
    if (seal_.empty() || !FromHex(text.substr(std::strlen(kSealedPrefix)), box, sizeof box)) return false;
    return crypto_secretbox_open_easy(key.sk, box + crypto_secretbox_NONCEBYTES, sizeof box - crypto_secretbox_NONCEBYTES,
                                      box, reinterpret_cast<const unsigned char*>(seal_.data())) == 0;
}

bool TokenKeyring::LooksSigned(const std::string& token) {
    // A random token of an older store is 43 characters; a signed one is longer.
    return token.size() > 100 && token.size() <= kMaxTokenChars;
}

bool TokenKeyring::Accepted(const Key& k, int64_t nowMs) const {
    return k.createdMs <= nowMs + kSlackMs && nowMs < k.createdMs + rotationMs_ + idLifetimeMs_ + kSlackMs;
}

std::shared_ptr<const TokenKeyring::State> TokenKeyring::Current(SqlConnection& conn, int64_t nowMs, int64_t maxAgeMs) {
    auto s = state_.load();
    if (s && nowMs - s->polledMs < maxAgeMs && !Stale()) return s;
    std::lock_guard lock(pollMutex_);
    // Requests that queued here while another polled take its result.
    s = state_.load();
    if (s && nowMs - s->polledMs < maxAgeMs && !Stale()) return s;
    // Marks made while this reads may be of writes it does not see: they stay.
    const uint64_t marks = marks_.load();
    Poll(conn, nowMs);  // a failed read leaves the state stale, for the next check
    readMarks_.store(marks);
    return state_.load();
}

void TokenKeyring::Poll(SqlConnection& conn, int64_t nowMs) {
    auto prev = state_.load();
    auto next = std::make_shared<State>();
    for (const auto& r : conn.Query("SELECT id, public_key, secret_key, created_at FROM token_keys")) {
        Key k;
        if (r.IsNull(0) || !FromHex(r.Text(1), k.pk, sizeof k.pk)) continue;
        k.canSign = OpenSecret(r.Text(2), k);
        if (!k.canSign) sodium_memzero(k.sk, sizeof k.sk);
        k.createdMs = r.Int(3);
        next->keys.emplace(r.Int(0), k);
    }
    // The first poll reads every revocation still in force; later ones what
    // came since the last (and a margin before it).
    SqlRows rows;
    if (prev) {
        next->revoked = prev->revoked;
        rows = conn.Query("SELECT session, expires_at FROM token_revocations WHERE revoked_at >= ?",
                          {prev->polledMs - kLookBackMs});
    } else {
        rows = conn.Query("SELECT session, expires_at FROM token_revocations WHERE expires_at > ?", {nowMs});
    }
    for (const auto& r : rows) next->revoked.insert_or_assign(r.Text(0), r.Int(1));
    std::erase_if(next->revoked, [&](const auto& kv) { return kv.second <= nowMs; });
    next->polledMs = nowMs;
    state_.store(std::move(next));
}

int64_t TokenKeyring::NewKey(SqlConnection& conn, int64_t nowMs, Key& key) {
    EnsureSodium();
    crypto_sign_keypair(key.pk, key.sk);
    key.createdMs = nowMs;
    key.canSign = true;
    int64_t id = 0;
    while (id <= 0) randombytes_buf(&id, sizeof id);
    conn.Exec("INSERT INTO token_keys(id, public_key, secret_key, created_at) VALUES (?, ?, ?, ?)",
              {id, Hex(key.pk, sizeof key.pk), SecretText(key), nowMs});
    // Keys no token can still need go with the making of the next.
    conn.Exec("DELETE FROM token_keys WHERE created_at < ?", {nowMs - rotationMs_ - idLifetimeMs_ - 2 * kSlackMs});
    return id;
}

std::string TokenKeyring::Sign(SqlConnection& conn, const IdClaims& claims, int64_t nowMs) {
    EnsureSodium();
    auto s = Current(conn, nowMs, pollMs_);
    // The newest key every instance has had time to read; else the newest.
    const Key* signer = nullptr;
    bool signerPublished = false;
    int64_t signerId = 0;
    int64_t newest = INT64_MIN;
    for (const auto& [id, k] : s->keys) {
        if (!Accepted(k, nowMs) || !k.canSign) continue;
        newest = std::max(newest, k.createdMs);
        const bool published = k.createdMs <= nowMs - 2 * pollMs_;
        if (!signer || (published && !signerPublished) ||
            (published == signerPublished && k.createdMs > signer->createdMs)) {
            signer = &k;
            signerPublished = published;
            signerId = id;
        }
    }
    Key made;
    if (!signer) {
        // No key yet: one made here commits with the token it signs.
        signerId = NewKey(conn, nowMs, made);
        signer = &made;
        MarkStale();
    } else if (newest + rotationMs_ <= nowMs && rotationAskedMs_.load() + 10 * pollMs_ <= nowMs) {
        // Time for the next key: it signs once the polls have read it.
        rotationAskedMs_.store(nowMs);
        Key next;
        NewKey(conn, nowMs, next);
        sodium_memzero(next.sk, sizeof next.sk);
    }

    const size_t uidBytes = std::min(claims.uid.size(), kMaxUidBytes);
    std::vector<unsigned char> raw(kHeadBytes + uidBytes + crypto_sign_BYTES);
    raw[0] = kVersion;
    PutInt(&raw[1], signerId);
    PutInt(&raw[9], claims.expiresMs);
    PutInt(&raw[17], claims.authTimeMs);
    size_t len = 0;
    std::memset(&raw[25], 0, 16);
    sodium_hex2bin(&raw[25], 16, claims.session.data(), claims.session.size(), nullptr, &len, nullptr);
    std::memcpy(&raw[kHeadBytes], claims.uid.data(), uidBytes);
    const size_t signedBytes = kHeadBytes + uidBytes;
    crypto_sign_detached(&raw[signedBytes], nullptr, raw.data(), signedBytes, signer->sk);
    sodium_memzero(made.sk, sizeof made.sk);
    std::string out(sodium_base64_ENCODED_LEN(raw.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), raw.data(), raw.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(std::strlen(out.c_str()));
    return out;
}

bool TokenKeyring::Verify(const State& s, const std::string& token, IdClaims& claims, int64_t& keyId) const {
    if (!LooksSigned(token)) return false;
    unsigned char raw[kMaxTokenChars];
    size_t n = 0;
    if (sodium_base642bin(raw, sizeof raw, token.data(), token.size(), nullptr, &n, nullptr,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
        return false;
    if (n < kHeadBytes + 1 + crypto_sign_BYTES || n > kHeadBytes + kMaxUidBytes + crypto_sign_BYTES || raw[0] != kVersion)
        return false;
    keyId = GetInt(&raw[1]);
    auto it = s.keys.find(keyId);
    if (it == s.keys.end()) return false;
    const size_t signedBytes = n - crypto_sign_BYTES;
    if (crypto_sign_verify_detached(&raw[signedBytes], raw, signedBytes, it->second.pk) != 0) return false;
    claims.expiresMs = GetInt(&raw[9]);
    claims.authTimeMs = GetInt(&raw[17]);
    claims.session = Hex(&raw[25], 16);
    claims.uid.assign(reinterpret_cast<const char*>(&raw[kHeadBytes]), signedBytes - kHeadBytes);
    return true;
}

bool TokenKeyring::Open(SqlConnection& conn, const std::string& token, int64_t nowMs, IdClaims& claims) {
    EnsureSodium();
    auto s = Current(conn, nowMs, pollMs_);
    if (!LooksSigned(token)) return false;
    Shard& shard = shards_[std::hash<std::string>{}(token) % kShards];
    {
        std::lock_guard lock(shard.mutex);
        if (auto it = shard.tokens.find(token); it != shard.tokens.end()) {
            auto key = s->keys.find(it->second.keyId);
            if (key == s->keys.end()) return false;  // the key has gone from the store
            claims = it->second.claims;
            return Accepted(key->second, nowMs);
        }
    }
    int64_t keyId = 0;
    bool ok = Verify(*s, token, claims, keyId);
    if (!ok && nowMs - s->polledMs >= kUnknownKeyPollMs) {
        // Perhaps signed with a key another instance made since the last poll.
        s = Current(conn, nowMs, kUnknownKeyPollMs);
        ok = Verify(*s, token, claims, keyId);
    }
    if (!ok || claims.uid.empty()) return false;
    {
        std::lock_guard lock(shard.mutex);
        if (shard.tokens.size() >= kCheckedPerShard) shard.tokens.clear();
        shard.tokens.insert_or_assign(token, Checked{claims, keyId});
    }
    return Accepted(s->keys.at(keyId), nowMs);
}

SignatureCheck TokenKeyring::Check(SqlConnection& conn, const std::string& token, int64_t nowMs, IdClaims& claims) {
    if (!Open(conn, token, nowMs, claims)) return SignatureCheck::Unknown;
    // Open read the revocations no longer than `pollMs` ago.
    auto s = state_.load();
    if (s->revoked.count(claims.session)) return SignatureCheck::Revoked;
    return claims.expiresMs <= nowMs ? SignatureCheck::Expired : SignatureCheck::Valid;
}

bool TokenKeyring::CheckKept(const std::string& token, int64_t nowMs, IdClaims& claims) {
    auto s = state_.load();
    if (!s || nowMs - s->polledMs >= pollMs_ || Stale() || !LooksSigned(token)) return false;
    Shard& shard = shards_[std::hash<std::string>{}(token) % kShards];
    std::lock_guard lock(shard.mutex);
    auto it = shard.tokens.find(token);
    if (it == shard.tokens.end()) return false;
    auto key = s->keys.find(it->second.keyId);
    if (key == s->keys.end() || !Accepted(key->second, nowMs)) return false;
    if (s->revoked.count(it->second.claims.session) || it->second.claims.expiresMs <= nowMs) return false;
    claims = it->second.claims;
    return true;
}

void TokenKeyring::RevokeSessions(SqlConnection& conn, const std::vector<std::string>& sessions, int64_t nowMs) {
    EnsureSodium();
    // Every ID token of a session ended now has expired by this time.
    const int64_t until = nowMs + idLifetimeMs_ + kSlackMs;
    for (const auto& session : sessions)
        conn.Exec("INSERT INTO token_revocations(session, revoked_at, expires_at) VALUES (?, ?, ?) "
                  "ON CONFLICT (session) DO UPDATE SET revoked_at = excluded.revoked_at, expires_at = excluded.expires_at",
                  {session, nowMs, until});
    // This instance reads them back at its next check, once they have committed.
    if (!sessions.empty()) MarkStale();
    // Revocations whose tokens have all expired are swept now and then.
    if (!sessions.empty() && randombytes_uniform(64) == 0) conn.Exec("DELETE FROM token_revocations WHERE expires_at < ?", {nowMs});
}

}  // namespace cloud
