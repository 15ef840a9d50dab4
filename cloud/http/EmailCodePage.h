#pragma once
// The page the address-change mails link to. Opening the link only shows a
// button: a mail scanner that follows links changes nothing; the button's
// POST uses the code (confirms the new address, or keeps the old one).
#include <string>

#include "cloud/auth/AccountService.h"
#include "cloud/http/Reply.h"

namespace cloud {

// GET /email?code=CODE
Reply EmailCodePageForm(const std::string& query);
// POST /email with the form's `code` (application/x-www-form-urlencoded).
Reply EmailCodePageSubmit(AccountService& accounts, const std::string& formBody);

}  // namespace cloud
