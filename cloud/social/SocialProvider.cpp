/*
 * Issues and resolves expiring access tokens kept in social_tokens. The caller gets the token
 * itself while the table holds only its hash, so Resolve must hash what it is given to find the
 * row.
 */
#include "cloud/social/SocialProvider.h"

#include "cloud/auth/Secrets.h"

namespace cloud {

std::string SocialProvider::IssueToken(SqlConnection& conn, const SocialAccount& who) const {
    std::string token = NewSecretToken();
    const int64_t now = clock_.NowMs();
    conn.Exec("INSERT INTO social_tokens(hash, account, display_name, expires_at) VALUES (?, ?, ?, ?)",
              {HashSecret(token), who.account, who.displayName, now + lifetimeMs_});
    // Each issue also clears out expired rows, so the table needs no separate sweep here.
    conn.Exec("DELETE FROM social_tokens WHERE expires_at < ?", {now});
    return token;
}

std::optional<SocialAccount> SocialProvider::Resolve(SqlConnection& conn, const std::string& token) const {
    if (token.empty() || token.size() > 128) return std::nullopt;
    auto rows = conn.Query("SELECT account, display_name, expires_at FROM social_tokens WHERE hash = ?",
                           {HashSecret(token)});
    // A token expiring exactly now is already refused.
    if (rows.empty() || rows[0].Int(2) <= clock_.NowMs()) return std::nullopt;
    return SocialAccount{rows[0].Text(0), rows[0].Text(1)};
}

}  // namespace cloud
