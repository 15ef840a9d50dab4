/*
 * Turns a provider's code or ID token into an account and a token pair of this service. SignIn
 * checks the request, counts the attempt, spends the code and has the OidcProvider check the
 * token, all before it touches accounts; then one write transaction finds, links or creates the
 * account and issues tokens. Unique keys in the database, not locks here, settle races between
 * requests. The photo is fetched after that transaction, and Picture serves it later from the
 * identity row.
 */
#include "cloud/oidc/OidcSignIn.h"

#include <algorithm>

#include "cloud/auth/AuthErrors.h"
#include "cloud/auth/Barred.h"
#include "cloud/auth/EmailAddress.h"
#include "cloud/auth/Secrets.h"
#include "cloud/oidc/Base64Url.h"
#include "cloud/oidc/ProfilePicture.h"
#include "cloud/sql/SqlError.h"
#include "cloud/sql/Transaction.h"
#include "wire/AccountFields.h"

namespace cloud::oidc {
namespace {

namespace ae = auth_error;
namespace field = wire::account;

constexpr size_t kMaxCodeBytes = 2048;
constexpr size_t kMaxRedirectBytes = 2048;
constexpr size_t kMaxNonceBytes = 256;
// How long a spent code is remembered. After that its row may be purged, and a replay is left to
// the provider to refuse.
constexpr int64_t kUsedCodeKeepMs = 60 * 60 * 1000;
// Each attempt may cost a call to the provider: an address gets this many in a window.
constexpr int64_t kAttemptsPerAddress = 60;
constexpr int64_t kAttemptWindowMs = 10 * 60 * 1000;
constexpr const char* kDefaultName = "Player";

// A string member of at most `max` bytes; "" when absent, nullopt when of another type or too long.
std::optional<std::string> Text(const nlohmann::json& body, const char* name, size_t max) {
    auto it = body.find(name);
    if (it == body.end() || it->is_null()) return std::string();
    if (!it->is_string() || it->get_ref<const std::string&>().size() > max) return std::nullopt;
    return it->get<std::string>();
}

// RFC 7636: 43 to 128 of the unreserved characters.
bool IsVerifier(const std::string& v) {
    if (v.size() < 43 || v.size() > 128) return false;
    for (unsigned char c : v)
        if (!(std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')) return false;
    return true;
}

// The provider's name claim, cut at a whole character within the display-name limit.
std::string DisplayName(const std::string& claim, size_t maxBytes) {
    // Control characters go first, so the byte limit applies to what is really kept.
    std::string name;
    for (unsigned char c : claim)
        if (c >= 0x20 && c != 0x7f) name += static_cast<char>(c);
    if (name.size() > maxBytes) {
        // Steps back while the first byte cut off is a UTF-8 continuation byte. For "Zoé" (5A 6F
        // C3 A9) and a limit of 3, byte 3 is A9, so cut moves to 2, where C3 starts a character,
        // and "Zo" remains.
        size_t cut = maxBytes;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return name.empty() ? kDefaultName : name;
}

// 502 tells the game that trying again later may help; 400 tells it that this token or code will
// not do.
Reply Refused(const Refusal& r) {
    if (r.unreachable) return ErrorReply(502, ae::kFailure, "The sign-in provider cannot be reached: " + r.message);
    return ErrorReply(400, ae::kInvalidCredential, r.message);
}

}  // namespace

// Held by pointer because an OidcProvider contains a mutex and cannot be moved. If two
// configurations share a name, the later one replaces the earlier.
OidcSignIn::OidcSignIn(ServiceContext& ctx, const std::vector<ProviderConfig>& providers) : ctx_(ctx) {
    for (const auto& p : providers) providers_[p.name] = std::make_unique<OidcProvider>(p, ctx.clock);
}

std::vector<std::string> OidcSignIn::Start() {
    std::vector<std::string> problems;
    // A provider that fails does not stop the loop, so the others are still loaded.
    for (auto& [name, p] : providers_)
        if (auto why = p->Refresh()) problems.push_back(*why);
    return problems;
}

Reply OidcSignIn::Providers(bool demo) {
    nlohmann::json list = nlohmann::json::array();
    for (auto& [name, p] : providers_) {
        // One that is down now is left out: the game could not start its sign-in.
        std::string auth = p->AuthorizationEndpoint();
        if (auth.empty()) continue;
        list.push_back({{"name", name},
                        {"authorizationEndpoint", auth},
                        {"clientId", p->config().clientId},
                        {"scope", "openid profile email"}});
    }
    return JsonReply({{"providers", std::move(list)}, {"demo", demo}});
}

// Runs on the caller's connection, so it belongs to whatever transaction is open there.
void OidcSignIn::Forget(SqlConnection& conn, const std::string& uid) {
    conn.Exec("DELETE FROM oidc_identities WHERE uid = ?", {uid});
}

// The order of the steps matters: cheap checks of the request come first, then the attempt count,
// then the caller's own token when linking, and only then the code is spent and the provider
// asked.
Reply OidcSignIn::SignIn(const ApiRequest& req) {
    const auto& b = req.body;
    auto name = Text(b, "provider", 64);
    auto it = name ? providers_.find(*name) : providers_.end();
    if (it == providers_.end())
        return ErrorReply(400, ae::kInvalidCredential, "There is no sign-in provider of that name on this server.");
    OidcProvider& provider = *it->second;
    auto code = Text(b, "code", kMaxCodeBytes), verifier = Text(b, "codeVerifier", 128),
         redirect = Text(b, "redirectUri", kMaxRedirectBytes), idToken = Text(b, "idToken", 16 * 1024),
         nonce = Text(b, "nonce", kMaxNonceBytes);
    if (!code || !verifier || !redirect || !idToken || !nonce)
        return ErrorReply(400, ae::kInvalidCredential, ae::kInvalidCredentialText);
    // Equal means both are empty or both are given; exactly one of them must be present.
    if (code->empty() == idToken->empty())
        return ErrorReply(400, ae::kInvalidCredential, "Give either an authorization code or an ID token.");
    if (nonce->empty()) return ErrorReply(400, ae::kInvalidCredential, "A nonce must be provided.");
    // Only the JSON boolean true asks for linking; the string "true" or the number 1 gives an
    // ordinary sign-in.
    const bool link = b.contains("link") && b["link"] == true;
    {
        // Counted in a transaction of its own and committed at once, so the attempt stays counted
        // however the rest of the sign-in ends.
        const int64_t now = ctx_.clock.NowMs();
        auto conn = ctx_.db.Acquire();
        Transaction tx(*conn, TxKind::Write);
        AttemptCount n = ctx_.limiter.Count(*conn, "oidc-from:" + req.remoteAddress, kAttemptWindowMs, now);
        if (n.count > kAttemptsPerAddress) {
            // Rounds up to whole minutes and names at least one: 61000 ms left gives 120999 /
            // 60000 = 2, and 0 ms left gives 1.
            const int64_t minutes = std::max<int64_t>(1, (n.windowEnds - now + 59999) / 60000);
            return ErrorReply(429, ae::kTooManyRequests,
                              std::string(ae::kTooManyRequestsText) + " Try again in " + std::to_string(minutes) +
                                  (minutes == 1 ? " minute." : " minutes."));
        }
        tx.Commit();
    }

    // Linking needs the account it goes to signed in, before anything is spent.
    std::string linkUid;
    if (link) {
        auto conn = ctx_.db.Acquire();
        TokenOwner owner;
        if (req.bearer.empty() ||
            ctx_.tokens.CheckIdToken(*conn, req.bearer, ctx_.clock.NowMs(), owner) != TokenCheck::Valid)
            return ErrorReply(401, ae::kInvalidUserToken, ae::kInvalidTokenText);
        linkUid = owner.uid;
    }

    Checked checked;
    if (!code->empty()) {
        if (!IsVerifier(*verifier) || redirect->empty())
            return ErrorReply(400, ae::kInvalidCredential, "A code needs its PKCE verifier and redirect address.");
        // Spent before it is exchanged, so a replay loses even while the first is under way.
        {
            const int64_t now = ctx_.clock.NowMs();
            auto conn = ctx_.db.Acquire();
            try {
                Transaction tx(*conn, TxKind::Write);
                // Old rows are cleared as part of each code sign-in, which keeps the table small
                // without a separate job.
                conn->Exec("DELETE FROM oidc_used_codes WHERE expires_at < ?", {now});
                // The provider's name is part of the hash, so equal codes from two providers do
                // not collide. The code itself is not stored.
                conn->Exec("INSERT INTO oidc_used_codes(hash, expires_at) VALUES (?, ?)",
                           {HashSecret(*name + "\n" + *code), now + kUsedCodeKeepMs});
                tx.Commit();
            } catch (const SqlError& e) {
                // The only constraint a repeated code can hit is the primary key on hash, so this
                // means already spent. Other database errors are passed on.
                if (e.kind() != SqlError::Kind::Constraint) throw;
                return ErrorReply(400, ae::kInvalidCredential, "The sign-in code has expired or was already used.");
            }
        }
        // The code stays spent even if this fails, so after an unreachable provider the player
        // needs a new code, not a repeat of the same request.
        checked = provider.ExchangeCode(*code, *verifier, *redirect, *nonce);
    } else {
        checked = provider.VerifyIdToken(*idToken, *nonce);
    }
    if (auto* r = std::get_if<Refusal>(&checked)) return Refused(*r);
    const IdClaims& claims = std::get<IdClaims>(checked);

    const int64_t now = ctx_.clock.NowMs();
    nlohmann::json body;
    bool isNew = false;
    // Runs at most twice. Each pass takes its connection and transaction anew and looks the
    // identity up again, so the second pass sees what the winner committed.
    for (int attempt = 0;; ++attempt) {
        auto conn = ctx_.db.Acquire();
        try {
            Transaction tx(*conn, TxKind::Write);
            auto rows = conn->Query("SELECT uid FROM oidc_identities WHERE issuer = ? AND subject = ?",
                                    {claims.issuer, claims.subject});
            std::string uid = rows.empty() ? "" : rows[0].Text(0);
            if (!uid.empty() && conn->Query("SELECT 1 FROM accounts WHERE uid = ?", {uid}).empty()) {
                conn->Exec("DELETE FROM oidc_identities WHERE uid = ?", {uid});  // left by a deleted account
                uid.clear();
            }
            // Reset on each pass, since a first pass that lost the race may have set it to true
            // already.
            isNew = false;
            if (link) {
                // An identity that belongs to another account is never moved. If it is linked to
                // this account already, nothing is inserted and the request succeeds again.
                if (!uid.empty() && uid != linkUid)
                    return ErrorReply(400, ae::kInvalidCredential, ae::kIdentityTakenText);
                if (uid.empty())
                    conn->Exec("INSERT INTO oidc_identities(issuer, subject, uid, provider, created_at) "
                               "VALUES (?, ?, ?, ?, ?)",
                               {claims.issuer, claims.subject, linkUid, *name, now});
                uid = linkUid;
            } else if (uid.empty()) {
                // Only an address the provider calls verified blocks the new account. An
                // unverified one proves nothing about who owns it, so it is ignored here.
                if (claims.emailVerified && !claims.email.empty() &&
                    !conn->Query("SELECT 1 FROM accounts WHERE email_key = ?", {EmailKey(claims.email)}).empty())
                    return ErrorReply(400, ae::kEmailAlreadyInUse,
                                      "An account with this e-mail address exists already: sign in to it, then "
                                      "link this provider from there.");
                uid = NewUserId();
                isNew = true;
                // The e-mail columns stay NULL even when the token carries an address, so this
                // account does not claim it and the answer's e-mail is empty.
                conn->Exec("INSERT INTO accounts(uid, email, email_key, password_hash, display_name, provider, "
                           "provider_subject, created_at) VALUES (?, NULL, NULL, NULL, ?, 'social', NULL, ?)",
                           {uid, DisplayName(claims.name, ctx_.options.maxDisplayNameBytes), now});
                conn->Exec("INSERT INTO oidc_identities(issuer, subject, uid, provider, created_at) "
                           "VALUES (?, ?, ?, ?, ?)",
                           {claims.issuer, claims.subject, uid, *name, now});
            }
            auto acct = conn->Query("SELECT email, display_name, provider FROM accounts WHERE uid = ?", {uid});
            // Can happen when linking: the account was checked on an earlier connection and may
            // have been deleted while the provider was asked.
            if (acct.empty()) return ErrorReply(400, ae::kUserNotFound, ae::kUserNotFoundText);
            if (!isNew && !MaySignIn(*conn, uid)) return BarredReply();
            // Issued on the same connection before the commit, so the tokens and the account or
            // link they belong to are stored together.
            auto tokens = ctx_.tokens.IssuePair(*conn, uid, now, now);
            tx.Commit();
            body = {{field::kUid, uid},
                                   {field::kEmail, acct[0].IsNull(0) ? "" : acct[0].Text(0)},
                                   {field::kDisplayName, acct[0].Text(1)},
                                   {field::kProviderId, acct[0].Text(2)},
                                   {field::kIdToken, tokens.idToken},
                                   {field::kRefreshToken, tokens.refreshToken},
                                   {field::kExpiresIn, std::to_string(ctx_.tokens.idLifetimeMs() / 1000)},
                                   {"isNewUser", isNew}};
            if (link) body["linked"] = *name;
            break;
        } catch (const SqlError& e) {
            // Two first sign-ins of one identity at once: the loser retries and finds the winner's.
            if (e.kind() != SqlError::Kind::Constraint || attempt > 0) throw;
        }
    }
    // The picture is fetched once, for the new account; a picture that
    // cannot be had leaves the account without a photo.
    if (isNew && !claims.picture.empty())
        if (auto jpeg = FetchPhoto(claims.picture, provider.plainLoopback())) {
            // Taken only once the picture is there, so no database connection is held during the
            // download. By now the account is committed, and a failed download cannot undo it.
            auto conn = ctx_.db.Acquire();
            conn->Exec("UPDATE oidc_identities SET photo = ? WHERE issuer = ? AND subject = ?",
                       {Base64Encode(*jpeg), claims.issuer, claims.subject});
        }
    return JsonReply(std::move(body));
}

Reply OidcSignIn::Picture(const ApiRequest& req) {
    if (!Any()) return ErrorReply(404, ae::kFailure, "There are no sign-in providers on this server.");
    auto conn = ctx_.db.Acquire();
    TokenOwner owner;
    if (req.bearer.empty() || ctx_.tokens.CheckIdToken(*conn, req.bearer, ctx_.clock.NowMs(), owner) != TokenCheck::Valid)
        return ErrorReply(401, ae::kInvalidUserToken, ae::kInvalidTokenText);
    // An account may have several linked identities; the oldest one with a photo is used.
    auto rows = conn->Query("SELECT photo FROM oidc_identities WHERE uid = ? AND photo IS NOT NULL ORDER BY created_at",
                            {owner.uid});
    if (rows.empty()) return ErrorReply(404, ae::kFailure, "There is no picture from a sign-in provider for this account.");
    std::string b64 = rows[0].Text(0);
    for (auto& c : b64) c = c == '+' ? '-' : c == '/' ? '_' : c;
    auto jpeg = Base64UrlDecode(b64);
    if (!jpeg) return ErrorReply(500, ae::kFailure, "The stored picture is damaged.");
    Reply r;
    r.contentType = "image/jpeg";
    r.raw = std::move(*jpeg);
    return r;
}

}  // namespace cloud::oidc
