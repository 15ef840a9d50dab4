#pragma once
// The password-reset page that the reset mail links to: a plain HTML form
// (the code, the new password twice) that works without scripts, and the
// page that answers it. The reset itself is the account service's.
#include <string>
#include <utility>
#include <vector>

#include "cloud/auth/AccountService.h"
#include "cloud/http/Reply.h"

namespace cloud {

// GET /reset?code=CODE: the form, the code filled in when the link has one.
Reply ResetPageForm(const std::string& query);
// POST /reset with the form's fields (application/x-www-form-urlencoded).
Reply ResetPageSubmit(AccountService& accounts, const std::string& formBody);
// The headers every answer of the page carries (its content and framing policy).
std::vector<std::pair<std::string, std::string>> ResetPageHeaders();

}  // namespace cloud
