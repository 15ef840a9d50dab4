#include "cloud/http/ResetPage.h"

#include "cloud/http/QueryString.h"

namespace cloud {
namespace {

constexpr size_t kMaxFormBytes = 16 * 1024;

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

Reply Html(int status, const std::string& title, const std::string& content) {
    Reply r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.raw = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
            "<meta name=\"referrer\" content=\"no-referrer\"><title>" +
            Escape(title) + "</title></head>\n<body style=\"font-family: sans-serif; max-width: 30em; margin: 2em auto\">\n<h1>" +
            Escape(title) + "</h1>\n" + content + "</body></html>\n";
    return r;
}

// The password fields are never filled back in; the code is, so a typo in
// the password does not send the player back to the mail.
std::string Form(const std::string& code, const std::string& message) {
    std::string out;
    if (!message.empty()) out += "<p role=\"alert\"><strong>" + Escape(message) + "</strong></p>\n";
    out += "<form method=\"post\" action=\"/reset\">\n"
           "<p><label>Code from the mail<br><input name=\"code\" value=\"" + Escape(code) +
           "\" required autocomplete=\"off\" size=\"50\"></label></p>\n"
           "<p><label>New password<br><input type=\"password\" name=\"password\" required minlength=\"6\" "
           "autocomplete=\"new-password\"></label></p>\n"
           "<p><label>New password again<br><input type=\"password\" name=\"confirm\" required minlength=\"6\" "
           "autocomplete=\"new-password\"></label></p>\n"
           "<p><button type=\"submit\">Change password</button></p>\n</form>\n";
    return out;
}

std::string Field(const std::map<std::string, std::string>& fields, const char* name) {
    auto it = fields.find(name);
    return it == fields.end() ? "" : it->second;
}

}  // namespace

Reply ResetPageForm(const std::string& query) {
    auto params = ParseQueryString(query);
    const std::string code = params ? Field(*params, "code") : "";
    return Html(200, "Choose a new Pillfall password", Form(code.size() <= 128 ? code : "", ""));
}

Reply ResetPageSubmit(AccountService& accounts, const std::string& formBody) {
    const std::string title = "Choose a new Pillfall password";
    if (formBody.size() > kMaxFormBytes) return Html(413, title, Form("", "The form is too large."));
    auto fields = ParseQueryString(formBody);
    if (!fields) return Html(400, title, Form("", "The form could not be read. Please try again."));
    const std::string code = Field(*fields, "code");
    const std::string password = Field(*fields, "password");
    const std::string keptCode = code.size() <= 128 ? code : "";
    if (password != Field(*fields, "confirm"))
        return Html(400, title, Form(keptCode, "The two passwords do not match."));
    Reply done = accounts.ResetPasswordWith(code, password);
    if (!done.ok()) {
        const std::string message = done.body["error"].value("message", "The password could not be changed.");
        return Html(done.status, title, Form(keptCode, message));
    }
    return Html(200, "Password changed",
                "<p>Your new password is set. Sign in with it in the game; other devices have been signed out.</p>\n");
}

}  // namespace cloud
