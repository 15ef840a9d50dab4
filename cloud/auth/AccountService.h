#pragma once
// The account endpoints: sign-up, the three sign-ins, token refresh, lookup,
// update, delete and the password reset. Each takes the parsed request and
// returns the whole answer. Password hashing runs outside any transaction so a
// slow hash never holds the store's writer lock.
#include <functional>

#include "cloud/ServiceContext.h"
#include "cloud/http/Reply.h"

namespace cloud {

class AccountService {
public:
    explicit AccountService(ServiceContext& ctx) : ctx_(ctx) {}

    // What else goes with an account, in its deletion's transaction.
    void OnDelete(std::function<void(SqlConnection&, const std::string& uid)> fn) { onDelete_ = std::move(fn); }

    Reply SignUp(const ApiRequest& req);
    Reply SignInWithPassword(const ApiRequest& req);
    Reply SignInWithIdp(const ApiRequest& req);
    Reply Refresh(const ApiRequest& req);
    Reply SignOut(const ApiRequest& req);
    Reply Lookup(const ApiRequest& req);
    Reply Update(const ApiRequest& req);
    Reply Delete(const ApiRequest& req);
    Reply SendPasswordReset(const ApiRequest& req);
    Reply ResetPassword(const ApiRequest& req);
    // The reset itself, for the JSON call and the reset page alike.
    Reply ResetPasswordWith(const std::string& code, const std::string& password);
    // A code mailed for a change of address: the new address's confirms the
    // change, the old address's undoes it. For the JSON call and the page.
    Reply ApplyEmailCode(const ApiRequest& req);
    Reply ApplyEmailCodeWith(const std::string& code);
    // The name other players see of an account ("" when it has none or is gone).
    std::string DisplayNameOf(SqlConnection& conn, const std::string& uid);

private:
    struct Account {
        std::string uid, email, passwordHash, displayName, provider;
        bool verified = false;  // a code mailed to `email` was used
    };
    struct EmailChange {
        std::string confirmCode, undoCode;  // no undo code when there was no old address
    };
    EmailChange RequestEmailChange(SqlConnection& conn, const Account& a, const std::string& email, int64_t now);
    // Sends the code to the new address and the notice to the old; the error when the first could not go.
    std::optional<std::string> SendEmailChangeMails(const Account& a, const std::string& email, const EmailChange& c);
    // "this page: URL" for a server, "the code CODE" where no page can be opened.
    std::string CodeLink(const std::string& code) const;
    std::optional<Account> FindByEmail(SqlConnection& conn, const std::string& email);
    std::optional<Account> FindByUid(SqlConnection& conn, const std::string& uid);
    nlohmann::json Profile(const Account& a) const;
    nlohmann::json SignedIn(const Account& a, const TokenPair& tokens) const;
    // Counts one attempt under `key`; how long the caller must wait when that
    // passes `limit` (then its transaction must roll back), else 0.
    int64_t CountAttempt(SqlConnection& conn, const std::string& key, int limit, int64_t windowMs);
    // Counts a sign-in attempt against every limit it falls under, in the
    // caller's write transaction; 0 or how long to wait. `known`: the account
    // signed in from this address lately.
    int64_t CountSignIn(SqlConnection& conn, const std::string& emailKey, const std::string& address, bool& known);
    // The right password: the attempt was no failure.
    void SettleSignIn(SqlConnection& conn, const std::string& emailKey, const std::string& address, bool known);
    std::optional<Reply> CheckNewPassword(const std::string& password) const;
    std::string ResetMailBody(const std::string& email, const std::string& code) const;

    ServiceContext& ctx_;
    std::function<void(SqlConnection&, const std::string&)> onDelete_;
};

}  // namespace cloud
