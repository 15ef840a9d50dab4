#include "cloud/auth/AccountService.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>

#include "cloud/auth/AuthErrors.h"
#include "cloud/auth/Authenticator.h"
#include "cloud/auth/Barred.h"
#include "cloud/auth/EmailAddress.h"
#include "cloud/auth/Secrets.h"
#include "cloud/sql/SqlError.h"
#include "cloud/sql/Transaction.h"
#include "cloud/tree/Path.h"
#include "wire/AccountFields.h"

namespace cloud {
namespace ae = auth_error;
namespace field = wire::account;
namespace {

// A string field of the body: nullopt when absent; `bad` set when present but
// not a string.
std::optional<std::string> StringField(const nlohmann::json& body, const char* name, bool& bad) {
    auto it = body.find(name);
    if (it == body.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) {
        bad = true;
        return std::nullopt;
    }
    return it->get<std::string>();
}

Reply BadField(const char* name) { return ErrorReply(400, ae::kFailure, std::string("INVALID_") + name + ": must be a string"); }

// A string field a route reads: `label` names it in the failure text.
struct TextField {
    const char* name;
    const char* label;
    std::optional<std::string>* out;
};

// Reads the fields in order; the first of the wrong type is the answer, and
// the fields after it are left unread.
std::optional<Reply> ReadTextFields(const nlohmann::json& body, std::initializer_list<TextField> fields) {
    for (const TextField& f : fields) {
        bool bad = false;
        *f.out = StringField(body, f.name, bad);
        if (bad) return BadField(f.label);
    }
    return std::nullopt;
}

// What signs in: the e-mail, and the password where the request has one.
struct Credentials {
    std::string email;
    std::string password;
};

// Reads the body's e-mail (and password, with `withPassword`) into `out`, or
// returns the failure to answer. A field of the wrong type is named before a
// missing one, a missing one before a malformed address, the e-mail before
// the password each time: a request with several faults gets the same answer
// from every route.
std::optional<Reply> ReadCredentials(const nlohmann::json& body, bool withPassword, Credentials& out) {
    std::optional<std::string> email, password;
    const TextField emailField{field::kEmail, "EMAIL", &email}, passwordField{field::kPassword, "PASSWORD", &password};
    auto failure = withPassword ? ReadTextFields(body, {emailField, passwordField}) : ReadTextFields(body, {emailField});
    if (failure) return failure;
    if (!email || email->empty()) return ErrorReply(400, ae::kMissingEmail, ae::kMissingEmailText);
    if (withPassword && (!password || password->empty()))
        return ErrorReply(400, ae::kMissingPassword, ae::kMissingPasswordText);
    if (!IsWellFormedEmail(*email)) return ErrorReply(400, ae::kInvalidEmail, ae::kInvalidEmailText);
    out.email = std::move(*email);
    if (password) out.password = std::move(*password);
    return std::nullopt;
}

size_t CodePoints(const std::string& s) {
    size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++n;
    return n;
}

std::string AccountKey(const std::string& emailKey) { return "account:" + emailKey; }
std::string AddressKey(const std::string& address) { return "address:" + address; }
std::string PairKey(const std::string& emailKey, const std::string& address) {
    return "pair:" + address + " " + emailKey;
}
std::string KnownKey(const std::string& emailKey, const std::string& address) {
    return "known:" + address + " " + emailKey;
}

// The text says when to come back; the game shows the minutes.
Reply TooMany(int64_t ms) {
    const int64_t minutes = (ms + 59999) / 60000;
    return ErrorReply(429, ae::kTooManyRequests,
                      std::string(ae::kTooManyRequestsText) + " Try again in " + std::to_string(minutes) +
                          (minutes == 1 ? " minute." : " minutes."));
}

// A unique-key race between two requests lands here as a constraint error.
bool IsConstraint(const SqlError& e) { return e.kind() == SqlError::Kind::Constraint; }

}  // namespace

namespace {

constexpr const char* kAccountColumns = "SELECT uid, email, password_hash, display_name, provider, email_verified FROM accounts";

}  // namespace

std::optional<AccountService::Account> AccountService::FindByEmail(SqlConnection& conn, const std::string& email) {
    auto rows = conn.Query(std::string(kAccountColumns) + " WHERE email_key = ?", {EmailKey(email)});
    if (rows.empty()) return std::nullopt;
    const auto& r = rows[0];
    return Account{r.Text(0), r.IsNull(1) ? "" : r.Text(1), r.IsNull(2) ? "" : r.Text(2), r.Text(3), r.Text(4),
                   r.Int(5) != 0};
}

std::optional<AccountService::Account> AccountService::FindByUid(SqlConnection& conn, const std::string& uid) {
    auto rows = conn.Query(std::string(kAccountColumns) + " WHERE uid = ?", {uid});
    if (rows.empty()) return std::nullopt;
    const auto& r = rows[0];
    return Account{r.Text(0), r.IsNull(1) ? "" : r.Text(1), r.IsNull(2) ? "" : r.Text(2), r.Text(3), r.Text(4),
                   r.Int(5) != 0};
}

nlohmann::json AccountService::Profile(const Account& a) const {
    return {{field::kUid, a.uid},
            {field::kEmail, a.email},
            {field::kDisplayName, a.displayName},
            {field::kProviderId, a.provider}};
}

nlohmann::json AccountService::SignedIn(const Account& a, const TokenPair& tokens) const {
    auto j = Profile(a);
    j[field::kIdToken] = tokens.idToken;
    j[field::kRefreshToken] = tokens.refreshToken;
    j[field::kExpiresIn] = std::to_string(ctx_.tokens.idLifetimeMs() / 1000);
    return j;
}

std::optional<Reply> AccountService::CheckNewPassword(const std::string& password) const {
    if (password.empty()) return ErrorReply(400, ae::kMissingPassword, ae::kMissingPasswordText);
    if (password.size() > ctx_.options.maxPasswordBytes)
        return ErrorReply(400, ae::kFailure,
                          "Password must be at most " + std::to_string(ctx_.options.maxPasswordBytes) + " bytes");
    if (CodePoints(password) < field::kMinPasswordChars)
        return ErrorReply(400, ae::kWeakPassword, ae::kWeakPasswordText);
    return std::nullopt;
}

Reply AccountService::SignUp(const ApiRequest& req) {
    Credentials c;
    if (auto failure = ReadCredentials(req.body, true, c)) return *failure;
    {
        auto conn = ctx_.db.Acquire();
        Transaction tx(*conn, TxKind::Write);
        if (auto ms = CountAttempt(*conn, "signup-from:" + req.remoteAddress, ctx_.options.signUpsPerClient,
                                   ctx_.options.perClientWindowMs))
            return TooMany(ms);
        tx.Commit();
        if (FindByEmail(*conn, c.email)) return ErrorReply(400, ae::kEmailAlreadyInUse, ae::kEmailInUseText);
    }
    if (auto weak = CheckNewPassword(c.password)) return *weak;
    auto hash = ctx_.hasher.Hash(c.password);
    if (!hash) return ErrorReply(503, ae::kFailure, "The service is busy. Try again later.");

    Account a{NewUserId(), c.email, *hash, "", "password", false};
    const int64_t now = ctx_.clock.NowMs();
    auto conn = ctx_.db.Acquire();
    try {
        Transaction tx(*conn, TxKind::Write);
        conn->Exec("INSERT INTO accounts(uid, email, email_key, password_hash, display_name, provider, created_at) "
                   "VALUES (?, ?, ?, ?, '', 'password', ?)",
                   {a.uid, a.email, EmailKey(a.email), a.passwordHash, now});
        auto tokens = ctx_.tokens.IssuePair(*conn, a.uid, now, now);
        ctx_.limiter.Mark(*conn, KnownKey(EmailKey(a.email), req.remoteAddress), now);
        tx.Commit();
        return JsonReply(SignedIn(a, tokens));
    } catch (const SqlError& e) {
        if (IsConstraint(e)) return ErrorReply(400, ae::kEmailAlreadyInUse, ae::kEmailInUseText);
        throw;
    }
}

int64_t AccountService::CountAttempt(SqlConnection& conn, const std::string& key, int limit, int64_t windowMs) {
    if (limit <= 0) return 0;
    const int64_t now = ctx_.clock.NowMs();
    const AttemptCount c = ctx_.limiter.Count(conn, key, windowMs, now);
    return c.count > limit ? std::max<int64_t>(c.windowEnds - now, 1) : 0;
}

int64_t AccountService::CountSignIn(SqlConnection& conn, const std::string& emailKey, const std::string& address,
                                    bool& known) {
    const auto& o = ctx_.options;
    const int64_t now = ctx_.clock.NowMs();
    // About one sign-in in 512 sweeps out counts nobody has touched for a long time.
    if ((static_cast<uint64_t>(now) ^ std::hash<std::string>{}(emailKey + address)) % 512 == 0)
        ctx_.limiter.Prune(conn, std::max(o.failureWindowMs, o.knownAddressMs), now);
    if (auto ms = CountAttempt(conn, PairKey(emailKey, address), o.failuresPerAccountAddress, o.failureWindowMs))
        return ms;
    if (auto ms = CountAttempt(conn, AddressKey(address), o.failuresPerAddress, o.failureWindowMs)) return ms;
    known = ctx_.limiter.Marked(conn, KnownKey(emailKey, address), o.knownAddressMs, now);
    // Guesses from elsewhere slow down, and finally stop, sign-ins from
    // elsewhere only: the owner's own device is never held up by them.
    if (known) return 0;
    if (auto ms = CountAttempt(conn, AccountKey(emailKey), o.failuresPerAccount, o.failureWindowMs)) return ms;
    if (o.accountSlowAfter <= 0) return 0;
    const AttemptCount c = ctx_.limiter.Count(conn, AccountKey(emailKey) + ":slow", o.failureWindowMs, now);
    if (c.count <= o.accountSlowAfter) return 0;
    if (c.notBefore > now) return c.notBefore - now;
    const int64_t doublings = std::min<int64_t>(c.count - o.accountSlowAfter - 1, 20);
    ctx_.limiter.SetNotBefore(conn, AccountKey(emailKey) + ":slow",
                              now + std::min<int64_t>(int64_t{1000} << doublings, o.accountMaxDelayMs));
    return 0;
}

void AccountService::SettleSignIn(SqlConnection& conn, const std::string& emailKey, const std::string& address,
                                  bool known) {
    ctx_.limiter.Reset(conn, PairKey(emailKey, address));
    ctx_.limiter.Uncount(conn, AddressKey(address));
    if (!known) {
        ctx_.limiter.Uncount(conn, AccountKey(emailKey));
        ctx_.limiter.Uncount(conn, AccountKey(emailKey) + ":slow");
    }
    ctx_.limiter.Mark(conn, KnownKey(emailKey, address), ctx_.clock.NowMs());
}

Reply AccountService::SignInWithPassword(const ApiRequest& req) {
    Credentials c;
    if (auto failure = ReadCredentials(req.body, true, c)) return *failure;
    const std::string key = EmailKey(c.email);

    std::optional<Account> account;
    bool known = false;
    {
        // AttemptCount before the password is checked, in one transaction with the
        // check of the limits: parallel guesses cannot all see room left.
        auto conn = ctx_.db.Acquire();
        Transaction tx(*conn, TxKind::Write);
        if (const int64_t ms = CountSignIn(*conn, key, req.remoteAddress, known); ms > 0) return TooMany(ms);
        account = FindByEmail(*conn, c.email);
        tx.Commit();
    }
    // An unknown address costs the same hash as a wrong password, and by
    // default gets the same answer: neither the time nor the code tells a
    // prober who has an account.
    const bool distinct = ctx_.options.distinctSignInErrors;
    const bool tooLong = c.password.size() > ctx_.options.maxPasswordBytes;
    if (!account) {
        if (!tooLong) ctx_.hasher.VerifyNobody(c.password);
        return distinct ? ErrorReply(400, ae::kUserNotFound, ae::kUserNotFoundText)
                        : ErrorReply(400, ae::kInvalidLoginCredentials, ae::kInvalidLoginCredentialsText);
    }
    if (tooLong || !ctx_.hasher.Verify(account->passwordHash, c.password))
        return distinct ? ErrorReply(400, ae::kWrongPassword, ae::kWrongPasswordText)
                        : ErrorReply(400, ae::kInvalidLoginCredentials, ae::kInvalidLoginCredentialsText);
    const int64_t now = ctx_.clock.NowMs();
    auto conn = ctx_.db.Acquire();
    Transaction tx(*conn, TxKind::Write);
    SettleSignIn(*conn, key, req.remoteAddress, known);
    if (!MaySignIn(*conn, account->uid)) {
        tx.Commit();  // the right password still settles the attempt
        return BarredReply();
    }
    auto tokens = ctx_.tokens.IssuePair(*conn, account->uid, now, now);
    tx.Commit();
    return JsonReply(SignedIn(*account, tokens));
}

Reply AccountService::SignInWithIdp(const ApiRequest& req) {
    bool bad = false;
    auto token = StringField(req.body, field::kProviderToken, bad);
    if (bad || !token || token->empty())
        return ErrorReply(400, ae::kInvalidCredential, ae::kInvalidCredentialText);
    const int64_t now = ctx_.clock.NowMs();
    auto conn = ctx_.db.Acquire();
    auto who = ctx_.social.Resolve(*conn, *token);
    if (!who) return ErrorReply(400, ae::kInvalidCredential, ae::kInvalidCredentialText);
    const std::string subject = "social:" + who->account;
    for (int attempt = 0;; ++attempt) {
        try {
            Transaction tx(*conn, TxKind::Write);
            auto rows = conn->Query(
                "SELECT uid, email, password_hash, display_name, provider FROM accounts WHERE provider_subject = ?",
                {subject});
            bool isNew = rows.empty();
            Account a;
            if (isNew) {
                a = Account{NewUserId(), "", "", who->displayName, "social", false};
                conn->Exec("INSERT INTO accounts(uid, email, email_key, password_hash, display_name, provider, "
                           "provider_subject, created_at) VALUES (?, NULL, NULL, NULL, ?, 'social', ?, ?)",
                           {a.uid, a.displayName, subject, now});
            } else {
                const auto& r = rows[0];
                a = Account{r.Text(0), r.IsNull(1) ? "" : r.Text(1), "", r.Text(3), r.Text(4), false};
                if (!MaySignIn(*conn, a.uid)) return BarredReply();
            }
            auto tokens = ctx_.tokens.IssuePair(*conn, a.uid, now, now);
            tx.Commit();
            auto body = SignedIn(a, tokens);
            body["isNewUser"] = isNew;
            return JsonReply(std::move(body));
        } catch (const SqlError& e) {
            // Two first sign-ins of one account at once: the loser retries and finds the winner's.
            if (!IsConstraint(e) || attempt > 0) throw;
        }
    }
}

Reply AccountService::Refresh(const ApiRequest& req) {
    bool bad = false;
    auto token = StringField(req.body, field::kRefreshToken, bad);
    if (bad || !token || token->empty()) return ErrorReply(400, ae::kFailure, "MISSING_REFRESH_TOKEN");
    const int64_t now = ctx_.clock.NowMs();
    auto conn = ctx_.db.Acquire();
    Transaction tx(*conn, TxKind::Write);
    TokenOwner owner;
    switch (ctx_.tokens.UseRefreshToken(*conn, *token, now, owner)) {
        case TokenCheck::Valid: break;
        case TokenCheck::Expired:
            tx.Commit();  // the expired token is gone
            return ErrorReply(401, ae::kUserTokenExpired, ae::kTokenExpiredText);
        case TokenCheck::Unknown: return ErrorReply(401, ae::kInvalidUserToken, ae::kInvalidTokenText);
    }
    auto account = FindByUid(*conn, owner.uid);
    if (!account) return ErrorReply(401, ae::kUserNotFound, ae::kUserNotFoundText);
    auto idToken = ctx_.tokens.IssueIdToken(*conn, owner, now);
    tx.Commit();
    auto body = SignedIn(*account, {idToken, *token});
    return JsonReply(std::move(body));
}

// Signing out of a session that has already ended is no error: the device
// forgets its tokens either way, and the answer tells a guesser nothing.
Reply AccountService::SignOut(const ApiRequest& req) {
    bool bad = false;
    auto token = StringField(req.body, field::kRefreshToken, bad);
    if (bad || !token || token->empty()) return ErrorReply(400, ae::kFailure, "MISSING_REFRESH_TOKEN");
    auto conn = ctx_.db.Acquire();
    Transaction tx(*conn, TxKind::Write);
    ctx_.tokens.Revoke(*conn, *token, req.bearer);
    tx.Commit();
    return JsonReply(nlohmann::json::object());
}

Reply AccountService::Lookup(const ApiRequest& req) {
    auto conn = ctx_.db.Acquire();
    Reply reply;
    auto owner = AuthenticateOrRespond(ctx_, *conn, req, reply);
    if (!owner) return reply;
    auto account = FindByUid(*conn, owner->uid);
    if (!account) return ErrorReply(400, ae::kUserNotFound, ae::kUserNotFoundText);
    return JsonReply({{"users", nlohmann::json::array({Profile(*account)})}});
}

Reply AccountService::Update(const ApiRequest& req) {
    std::optional<std::string> displayName, email, password;
    if (auto failure = ReadTextFields(req.body, {{field::kDisplayName, "DISPLAY_NAME", &displayName},
                                                 {field::kEmail, "EMAIL", &email},
                                                 {field::kPassword, "PASSWORD", &password}}))
        return *failure;
    if (!displayName && !email && !password) return ErrorReply(400, ae::kFailure, "Nothing to update");
    if (displayName && displayName->size() > ctx_.options.maxDisplayNameBytes)
        return ErrorReply(400, ae::kFailure, "Display name must be at most " +
                                                 std::to_string(ctx_.options.maxDisplayNameBytes) + " bytes");

    std::optional<TokenOwner> owner;
    std::optional<Account> account;
    {
        auto conn = ctx_.db.Acquire();
        Reply reply;
        owner = AuthenticateOrRespond(ctx_, *conn, req, reply);
        if (!owner) return reply;
        account = FindByUid(*conn, owner->uid);
        if (!account) return ErrorReply(400, ae::kUserNotFound, ae::kUserNotFoundText);
        const bool sensitive = email || password;
        if (sensitive && ctx_.clock.NowMs() - owner->authTimeMs >= ctx_.options.recentSignInMs)
            return ErrorReply(400, ae::kRequiresRecentLogin, ae::kRecentLoginText);
        if (email) {
            if (email->empty()) return ErrorReply(400, ae::kMissingEmail, ae::kMissingEmailText);
            if (!IsWellFormedEmail(*email)) return ErrorReply(400, ae::kInvalidEmail, ae::kInvalidEmailText);
            // An address nobody has proven is no obstacle: its owner may
            // claim it with the code mailed there. One that another account
            // has proven gets the same answer and the same mail (its code is
            // refused when used), so a change tells nobody whose address is
            // taken; only a change made at once must say so.
            auto other = FindByEmail(*conn, *email);
            const bool hidden = ctx_.options.verifyEmailChanges && !ctx_.options.distinctSignInErrors;
            if (other && other->uid != account->uid && (!ctx_.options.verifyEmailChanges || (other->verified && !hidden)))
                return ErrorReply(400, ae::kEmailAlreadyInUse, ae::kEmailInUseText);
            if (ctx_.options.verifyEmailChanges) {
                // The code goes to an address anyone may name: it counts
                // against that address's mails, with the reset mails.
                Transaction tx(*conn, TxKind::Write);
                if (auto ms = CountAttempt(*conn, "reset-to:" + EmailKey(*email), ctx_.options.resetMailsPerEmail,
                                           ctx_.options.perClientWindowMs))
                    return TooMany(ms);
                tx.Commit();
            }
        }
    }
    std::optional<std::string> hash;
    if (password) {
        if (auto weak = CheckNewPassword(*password)) return *weak;
        hash = ctx_.hasher.Hash(*password);
        if (!hash) return ErrorReply(503, ae::kFailure, "The service is busy. Try again later.");
    }

    const int64_t now = ctx_.clock.NowMs();
    auto conn = ctx_.db.Acquire();
    try {
        Transaction tx(*conn, TxKind::Write);
        if (!FindByUid(*conn, account->uid)) return ErrorReply(400, ae::kUserNotFound, ae::kUserNotFoundText);
        if (displayName) {
            conn->Exec("UPDATE accounts SET display_name = ? WHERE uid = ?", {*displayName, account->uid});
            account->displayName = *displayName;
        }
        std::optional<EmailChange> change;
        if (email && ctx_.options.verifyEmailChanges) {
            change = RequestEmailChange(*conn, *account, *email, now);
        } else if (email) {
            conn->Exec("UPDATE accounts SET email = ?, email_key = ? WHERE uid = ?",
                       {*email, EmailKey(*email), account->uid});
            account->email = *email;
        }
        if (hash) conn->Exec("UPDATE accounts SET password_hash = ? WHERE uid = ?", {*hash, account->uid});
        auto body = Profile(*account);
        if (change) body["pendingEmail"] = *email;
        if ((email && !change) || password) {
            // A reset code mailed before the change must not undo it.
            conn->Exec("DELETE FROM reset_codes WHERE uid = ?", {account->uid});
            // New sign-in data ends every other session; the caller gets fresh tokens.
            ctx_.tokens.RevokeAll(*conn, account->uid);
            auto tokens = ctx_.tokens.IssuePair(*conn, account->uid, owner->authTimeMs, now);
            body = SignedIn(*account, tokens);
            if (change) body["pendingEmail"] = *email;
        }
        tx.Commit();
        if (change) {
            if (auto err = SendEmailChangeMails(*account, *email, *change))
                return ErrorReply(503, ae::kFailure, "Could not send the e-mail: " + *err);
        }
        return JsonReply(std::move(body));
    } catch (const SqlError& e) {
        if (IsConstraint(e)) return ErrorReply(400, ae::kEmailAlreadyInUse, ae::kEmailInUseText);
        throw;
    }
}

// A new address counts once the code mailed there is used; until then the
// account keeps its old one. A newer request replaces an older one's code.
// The old address gets a code too, that keeps (or brings back) itself.
AccountService::EmailChange AccountService::RequestEmailChange(SqlConnection& conn, const Account& a,
                                                               const std::string& email, int64_t now) {
    EmailChange c{NewSecretToken(), a.email.empty() ? "" : NewSecretToken()};
    conn.Exec("DELETE FROM email_codes WHERE expires_at < ?", {now});
    conn.Exec("DELETE FROM email_codes WHERE uid = ? AND purpose = 'confirm'", {a.uid});
    conn.Exec("INSERT INTO email_codes(hash, uid, purpose, email, verified, expires_at) VALUES (?, ?, 'confirm', ?, 1, ?)",
              {HashSecret(c.confirmCode), a.uid, email, now + ctx_.options.emailConfirmLifetimeMs});
    if (!c.undoCode.empty())
        conn.Exec("INSERT INTO email_codes(hash, uid, purpose, email, verified, expires_at) VALUES (?, ?, 'undo', ?, ?, ?)",
                  {HashSecret(c.undoCode), a.uid, a.email, int64_t{a.verified ? 1 : 0},
                   now + ctx_.options.emailUndoLifetimeMs});
    return c;
}

std::string AccountService::CodeLink(const std::string& code) const {
    if (ctx_.options.publicUrl.empty()) return "the code\n\n    " + code + "\n";
    return "this page:\n\n    " + ctx_.options.publicUrl + "/email?code=" + code + "\n";
}

std::optional<std::string> AccountService::SendEmailChangeMails(const Account& a, const std::string& email,
                                                                const EmailChange& c) {
    const auto lasting = [](int64_t ms) {
        const int64_t hours = ms / (60 * 60 * 1000);
        if (hours > 24 && hours % 24 == 0) return std::to_string(hours / 24) + " days";
        return std::to_string(hours) + (hours == 1 ? " hour" : " hours");
    };
    MailMessage confirm;
    confirm.from = ctx_.options.smtp.from;
    confirm.to = email;
    confirm.subject = "Confirm the new address of your Pillfall account";
    confirm.body = "Hello,\n\nSomeone asked to make " + email + " the e-mail address of a Pillfall account.\n" +
                   "To confirm it, use " + CodeLink(c.confirmCode) + "\nThe code works once, for " +
                   lasting(ctx_.options.emailConfirmLifetimeMs) +
                   ". Until it is used the account keeps its old address.\n"
                   "If you did not ask for this, ignore this message.\n";
    if (auto err = ctx_.mailer.Send(confirm)) return err;
    if (c.undoCode.empty()) return std::nullopt;
    MailMessage notice;
    notice.from = ctx_.options.smtp.from;
    notice.to = a.email;
    notice.subject = "The address of your Pillfall account is changing";
    notice.body = "Hello,\n\nSomeone asked to change the e-mail address of your Pillfall account from " + a.email +
                  "\nto " + email + ". The change takes effect once it is confirmed from the new address.\n\n" +
                  "If that was not you, keep " + a.email + " as the account's address with " +
                  CodeLink(c.undoCode) +
                  "\nThat also undoes the change if it has been confirmed, and signs out every device.\n"
                  "It works for " + lasting(ctx_.options.emailUndoLifetimeMs) + ".\n";
    // The confirmation has gone: a notice that cannot be sent is logged, not
    // a failure of the change (the old address may be long dead).
    if (auto err = ctx_.mailer.Send(notice))
        std::fprintf(stderr, "pillfall-cloud: could not send the address-change notice: %s\n", err->c_str());
    return std::nullopt;
}

Reply AccountService::ApplyEmailCode(const ApiRequest& req) {
    std::optional<std::string> code;
    if (auto failure = ReadTextFields(req.body, {{field::kCode, "OOB_CODE", &code}})) return *failure;
    return ApplyEmailCodeWith(code.value_or(""));
}

// A confirmation sets the new address, proven; an undo puts the old one
// back. Either way the account's sessions and reset codes end: what signs in
// to the account has changed.
Reply AccountService::ApplyEmailCodeWith(const std::string& code) {
    auto invalid = [] { return ErrorReply(400, ae::kInvalidCredential, ae::kInvalidResetCodeText); };
    if (code.empty() || code.size() > 128) return invalid();
    const int64_t now = ctx_.clock.NowMs();
    auto conn = ctx_.db.Acquire();
    try {
        Transaction tx(*conn, TxKind::Write);
        auto rows = conn->Query("SELECT uid, purpose, email, verified, expires_at FROM email_codes WHERE hash = ?",
                                {HashSecret(code)});
        if (rows.empty() || rows[0].Int(4) <= now) return invalid();
        const std::string uid = rows[0].Text(0), purpose = rows[0].Text(1);
        const std::string email = rows[0].IsNull(2) ? "" : rows[0].Text(2);
        const bool verified = rows[0].Int(3) != 0;
        auto account = FindByUid(*conn, uid);
        if (!account) return invalid();
        if (!email.empty()) {
            auto holder = FindByEmail(*conn, email);
            if (holder && holder->uid != uid) {
                if (holder->verified) return ErrorReply(400, ae::kEmailAlreadyInUse, ae::kEmailInUseText);
                // Whoever holds the address has never proven it; the one who
                // just did takes it. That account stays, without an address.
                conn->Exec("UPDATE accounts SET email = NULL, email_key = NULL, email_verified = 0 WHERE uid = ?",
                           {holder->uid});
                conn->Exec("DELETE FROM reset_codes WHERE uid = ?", {holder->uid});
            }
        }
        conn->Exec("UPDATE accounts SET email = ?, email_key = ?, email_verified = ? WHERE uid = ?",
                   {email.empty() ? SqlValue() : SqlValue(email), email.empty() ? SqlValue() : SqlValue(EmailKey(email)),
                    int64_t{verified ? 1 : 0}, uid});
        if (purpose == "undo") conn->Exec("DELETE FROM email_codes WHERE uid = ?", {uid});
        else conn->Exec("DELETE FROM email_codes WHERE uid = ? AND purpose = 'confirm'", {uid});
        conn->Exec("DELETE FROM reset_codes WHERE uid = ?", {uid});
        ctx_.tokens.RevokeAll(*conn, uid);
        tx.Commit();
        return JsonReply({{"email", email}, {"localId", uid}, {"action", purpose == "undo" ? "undone" : "confirmed"}});
    } catch (const SqlError& e) {
        if (IsConstraint(e)) return ErrorReply(400, ae::kEmailAlreadyInUse, ae::kEmailInUseText);
        throw;
    }
}

Reply AccountService::Delete(const ApiRequest& req) {
    auto conn = ctx_.db.Acquire();
    Transaction tx(*conn, TxKind::Write);
    Reply reply;
    auto owner = AuthenticateOrRespond(ctx_, *conn, req, reply);
    if (!owner) return reply;
    if (ctx_.clock.NowMs() - owner->authTimeMs >= ctx_.options.recentSignInMs)
        return ErrorReply(400, ae::kRequiresRecentLogin, ae::kRecentLoginText);
    conn->Exec("DELETE FROM accounts WHERE uid = ?", {owner->uid});
    conn->Exec("DELETE FROM reset_codes WHERE uid = ?", {owner->uid});
    conn->Exec("DELETE FROM email_codes WHERE uid = ?", {owner->uid});
    // The record goes too, whatever the client does next: a deleted player's
    // name and score must not stay public.
    if (onDelete_) onDelete_(*conn, owner->uid);
    ctx_.tokens.RevokeAll(*conn, owner->uid);
    tx.Commit();
    return JsonReply(nlohmann::json::object());
}

// With a public address the mail links to the service's reset page; the
// embedded service has none, so the player types the code into the game.
std::string AccountService::ResetMailBody(const std::string& email, const std::string& code) const {
    std::string body = "Hello,\n\nSomeone asked to reset the password of your Pillfall account " + email + ".\n";
    if (!ctx_.options.publicUrl.empty()) {
        body += "To choose a new password, open this page:\n\n    " + ctx_.options.publicUrl + "/reset?code=" + code +
                "\n\nor enter this code there or in the game (\"Forgot your password?\", then\n\"Enter the code from the "
                "mail\"):\n\n    " + code + "\n";
    } else {
        body += "To choose a new password, open Pillfall, choose \"Forgot your password?\", then\n\"Enter the code "
                "from the mail\", and enter this code with your new password:\n\n    " + code + "\n";
    }
    body += "\nThe code works once, for one hour, and no longer once the password or the e-mail\naddress has changed. "
            "If you did not ask for this, ignore this message.\n";
    return body;
}

// An address with an account and one without get the same answer, in the
// same time: both count against the limits, both run the same statements
// (the one that stores the code stores none without an account), and the
// mail, the one slow part, goes out after the answer (see MailQueue). The
// answer echoes the address as it was asked for, never the account's own
// spelling of it. `distinctSignInErrors` keeps the old answer for an unknown
// address.
Reply AccountService::SendPasswordReset(const ApiRequest& req) {
    Credentials c;
    if (auto failure = ReadCredentials(req.body, false, c)) return *failure;
    std::string code = NewSecretToken();
    const std::string codeHash = HashSecret(code);
    std::optional<Account> account;
    {
        auto conn = ctx_.db.Acquire();
        Transaction tx(*conn, TxKind::Write);
        // Counted whether or not the address has an account, so the limit
        // tells a prober nothing either.
        const auto& o = ctx_.options;
        if (auto ms = CountAttempt(*conn, "reset-from:" + req.remoteAddress, o.resetMailsPerClient, o.perClientWindowMs))
            return TooMany(ms);
        if (auto ms = CountAttempt(*conn, "reset-to:" + EmailKey(c.email), o.resetMailsPerEmail, o.perClientWindowMs))
            return TooMany(ms);
        tx.Commit();
        Transaction write(*conn, TxKind::Write);
        account = FindByEmail(*conn, c.email);
        const int64_t now = ctx_.clock.NowMs();
        conn->Exec("DELETE FROM reset_codes WHERE expires_at < ?", {now});
        // One statement either way, which stores no code when no account has the address.
        conn->Exec("INSERT INTO reset_codes(hash, uid, expires_at) SELECT ?, uid, ? FROM accounts WHERE email_key = ?",
                   {codeHash, now + ctx_.options.resetCodeLifetimeMs, EmailKey(c.email)});
        write.Commit();
    }
    const bool distinct = ctx_.options.distinctSignInErrors;
    if (!account) {
        if (distinct) return ErrorReply(400, ae::kUserNotFound, ae::kUserNotFoundText);
        return JsonReply({{"email", c.email}});
    }
    MailMessage m;
    m.from = ctx_.options.smtp.from;
    m.to = account->email;
    m.subject = "Reset your Pillfall password";
    m.body = ResetMailBody(account->email, code);
    // Only a mailer that sends in the call itself fails here (the embedded
    // service's, whose one player has nobody to hide accounts from).
    if (auto err = ctx_.mailer.Send(m)) return ErrorReply(503, ae::kFailure, "Could not send the e-mail: " + *err);
    return JsonReply({{"email", distinct ? account->email : c.email}});
}

Reply AccountService::ResetPassword(const ApiRequest& req) {
    std::optional<std::string> code, password;
    if (auto failure = ReadTextFields(req.body, {{field::kCode, "OOB_CODE", &code},
                                                 {field::kNewPassword, "PASSWORD", &password}}))
        return *failure;
    return ResetPasswordWith(code.value_or(""), password.value_or(""));
}

// The code is looked up before the new password is hashed: a guessed code
// must cost the service a key lookup, not a memory-hard hash.
Reply AccountService::ResetPasswordWith(const std::string& code, const std::string& password) {
    auto invalid = [] { return ErrorReply(400, ae::kInvalidCredential, ae::kInvalidResetCodeText); };
    if (code.empty() || code.size() > 128) return invalid();
    const std::string codeHash = HashSecret(code);
    auto codeIsLive = [&](SqlConnection& conn) -> std::optional<std::string> {
        auto rows = conn.Query("SELECT uid, expires_at FROM reset_codes WHERE hash = ?", {codeHash});
        if (rows.empty() || rows[0].Int(1) <= ctx_.clock.NowMs()) return std::nullopt;
        return rows[0].Text(0);
    };
    {
        auto conn = ctx_.db.Acquire();
        if (!codeIsLive(*conn)) return invalid();
    }
    if (auto weak = CheckNewPassword(password)) return *weak;
    auto hash = ctx_.hasher.Hash(password);
    if (!hash) return ErrorReply(503, ae::kFailure, "The service is busy. Try again later.");
    auto conn = ctx_.db.Acquire();
    Transaction tx(*conn, TxKind::Write);
    // Looked up again under the writer lock: a code used meanwhile is spent.
    const std::optional<std::string> uid = codeIsLive(*conn);
    if (!uid) return invalid();
    conn->Exec("DELETE FROM reset_codes WHERE uid = ?", {*uid});
    // The code went to the account's address: using it proves the address.
    conn->Exec("UPDATE accounts SET password_hash = ?, email_verified = 1 WHERE uid = ?", {*hash, *uid});
    ctx_.tokens.RevokeAll(*conn, *uid);
    auto account = FindByUid(*conn, *uid);
    tx.Commit();
    return JsonReply({{"email", account ? account->email : ""}});
}

std::string AccountService::DisplayNameOf(SqlConnection& conn, const std::string& uid) {
    const std::optional<Account> a = FindByUid(conn, uid);
    return a ? a->displayName : std::string();
}

}  // namespace cloud
