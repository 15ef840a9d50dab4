#pragma once
// Accounts an operator has barred (pillfall-cloud admin bar) sign in no more.
#include <string>

#include "cloud/auth/AuthErrors.h"
#include "cloud/http/Reply.h"
#include "cloud/sql/SqlConnection.h"

namespace cloud {

// Whether account `uid` may sign in, in the sign-in's write transaction,
// before its tokens are issued. The no-op update takes the account row's lock
// on PostgreSQL, so a bar committing meanwhile is waited for and seen: no
// session it ended comes back.
inline bool MaySignIn(SqlConnection& conn, const std::string& uid) {
    return conn.Exec("UPDATE accounts SET barred = 0 WHERE uid = ? AND barred = 0", {uid}) == 1;
}

inline Reply BarredReply() { return ErrorReply(403, auth_error::kUserDisabled, auth_error::kUserDisabledText); }

}  // namespace cloud
