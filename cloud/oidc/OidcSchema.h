#pragma once
// The tables of sign-in through outside providers: which account each
// provider identity (issuer, subject) belongs to, with the photo made from its
// picture, and the authorization codes already spent. Kept apart from the main schema so it can become one
// numbered step of its own.
#include "cloud/sql/SqlDatabase.h"

namespace cloud::oidc {

void CreateOidcTables(SqlDatabase& db);

}  // namespace cloud::oidc
