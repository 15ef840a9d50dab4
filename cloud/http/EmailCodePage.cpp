/*
 * Renders the e-mail code page as HTML. A GET fills the form with the code from the query and
 * touches no account; the form's POST hands the code to the account service and shows either the
 * outcome or the form again, with the service's message and status. Text from outside goes through
 * Escape before it reaches Html, which inserts its content as it stands.
 */
#include "cloud/http/EmailCodePage.h"

#include "cloud/http/QueryString.h"

namespace cloud {
namespace {

constexpr size_t kMaxFormBytes = 16 * 1024;
constexpr const char* kTitle = "Your Pillfall account's e-mail address";

std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

Reply Html(int status, const std::string& content) {
    Reply r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    // The page's own address can carry the code, hence the no-referrer policy: the browser then
    // does not pass it on to other pages.
    r.raw = std::string("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                        "<meta name=\"referrer\" content=\"no-referrer\"><title>") +
            kTitle + "</title></head>\n<body style=\"font-family: sans-serif; max-width: 30em; margin: 2em auto\">\n<h1>" +
            kTitle + "</h1>\n" + content + "</body></html>\n";
    return r;
}

std::string Form(const std::string& code, const std::string& message) {
    std::string out;
    if (!message.empty()) out += "<p role=\"alert\"><strong>" + Escape(message) + "</strong></p>\n";
    out += "<form method=\"post\" action=\"/email\">\n"
           "<p><label>Code from the mail<br><input name=\"code\" value=\"" + Escape(code) +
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
        // A code of 129 bytes or more is dropped rather than cut, leaving the field empty; the
        // page is still a 200.
        if (it != params->end() && it->second.size() <= 128) code = it->second;
    }
    return Html(200, Form(code, ""));
}

Reply EmailCodePageSubmit(AccountService& accounts, const std::string& formBody) {
    if (formBody.size() > kMaxFormBytes) return Html(413, Form("", "The form is too large."));
    auto fields = ParseQueryString(formBody);
    if (!fields) return Html(400, Form("", "The form could not be read. Please try again."));
    auto it = fields->find("code");
    const std::string code = it == fields->end() ? "" : it->second;
    // A missing field goes on as an empty code, so the service words that answer too.
    Reply done = accounts.ApplyEmailCodeWith(code);
    if (!done.ok()) {
        const std::string message = done.body["error"].value("message", "The code could not be used.");
        // The code is put back for correction up to 128 bytes; the service was given it in full.
        return Html(done.status, Form(code.size() <= 128 ? code : "", message));
    }
    const std::string email = done.body.value("email", "");
    // An action other than "undone", or none, is told as a changed address.
    const bool undone = done.body.value("action", "") == "undone";
    return Html(200, "<p>" +
                         Escape(undone ? "The account keeps the address " + email + "."
                                       : "The account's address is now " + email + ".") +
                         " Every device has been signed out; sign in again in the game.</p>\n");
}

}  // namespace cloud
