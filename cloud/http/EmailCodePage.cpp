#include "cloud/http/EmailCodePage.h"

#include "cloud/http/QueryString.h"
#include "cloud/http/ResetPage.h"

namespace cloud {
namespace {

constexpr size_t kMaxFormBytes = 16 * 1024;
constexpr const char* kTitle = "Your Pillfall account's e-mail address";

std::string Form(const std::string& code, const std::string& message) {
    std::string out;
    if (!message.empty()) out += "<p role=\"alert\"><strong>" + EscapeHtml(message) + "</strong></p>\n";
    out += "<form method=\"post\" action=\"/email\">\n"
           "<p><label>Code from the mail<br><input name=\"code\" value=\"" + EscapeHtml(code) +
           "\" required autocomplete=\"off\" size=\"50\"></label></p>\n"
           "<p><button type=\"submit\">Use this code</button></p>\n</form>\n";
    return out;
}

}  // namespace

Reply EmailCodePageForm(const std::string& query) {
    auto params = ParseQueryString(query);
    std::string code;
    if (params) {
        auto it = params->find("code");
        if (it != params->end() && it->second.size() <= 128) code = it->second;
    }
    return CodePage(200, kTitle, Form(code, ""));
}

Reply EmailCodePageSubmit(AccountService& accounts, const std::string& formBody) {
    if (formBody.size() > kMaxFormBytes) return CodePage(413, kTitle, Form("", "The form is too large."));
    auto fields = ParseQueryString(formBody);
    if (!fields) return CodePage(400, kTitle, Form("", "The form could not be read. Please try again."));
    auto it = fields->find("code");
    const std::string code = it == fields->end() ? "" : it->second;
    Reply done = accounts.ApplyEmailCodeWith(code);
    if (!done.ok()) {
        const std::string message = done.body["error"].value("message", "The code could not be used.");
        return CodePage(done.status, kTitle, Form(code.size() <= 128 ? code : "", message));
    }
    const std::string email = done.body.value("email", "");
    const bool undone = done.body.value("action", "") == "undone";
    return CodePage(200, kTitle, "<p>" +
                         EscapeHtml(undone ? "The account keeps the address " + email + "."
                                       : "The account's address is now " + email + ".") +
                         " Every device has been signed out; sign in again in the game.</p>\n");
}

}  // namespace cloud
