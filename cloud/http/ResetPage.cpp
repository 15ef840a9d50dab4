/*
 * Builds the HTML answers for the password-reset form as strings. A GET's query and a POST's body
 * both go through ParseQueryString and Field; Form makes the inner markup, and Html wraps it in
 * the page and sets the headers. A POST passes the size, parse and matching-password checks before
 * the account service is called, and a failure at any step shows the form again with a message.
 * Html escapes its title but not its content, so request text must pass through Escape first, as
 * it does in Form.
 */
#include "cloud/http/ResetPage.h"

#include <sodium.h>

#include <cstring>

#include "cloud/http/QueryString.h"

namespace cloud {
namespace {

constexpr size_t kMaxFormBytes = 16 * 1024;

// Both kinds of quote are replaced too, so the result can stand inside a quoted attribute. Each
// input character is looked at once, so an entity written here is not escaped again.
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

// The page's one style sheet, allowed by its hash: nothing else may load or run.
constexpr const char* kStyle = "body{font-family:sans-serif;max-width:30em;margin:2em auto}";

// Hashed once, on the first call, and kept. The browser hashes the exact text of the style
// element, so Html must insert kStyle with nothing added around it, not even a space, or the
// policy would block the style.
const std::string& StyleHash() {
    static const std::string hash = [] {
        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(kStyle), std::strlen(kStyle));
        // The length includes the closing zero: 32 digest bytes make 44 characters, so 45.
        char text[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
        sodium_bin2base64(text, sizeof text, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
        return std::string("'sha256-") + text + "'";
    }();
    return hash;
}

Reply Html(int status, const std::string& title, const std::string& content) {
    Reply r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.raw = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
            "<meta name=\"referrer\" content=\"no-referrer\"><title>" +
            Escape(title) + "</title><style>" + kStyle + "</style></head>\n<body>\n<h1>" + Escape(title) + "</h1>\n" +
            content + "</body></html>\n";
    r.headers = ResetPageHeaders();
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

// A missing field and an empty one look the same to the caller.
std::string Field(const std::map<std::string, std::string>& fields, const char* name) {
    auto it = fields.find(name);
    return it == fields.end() ? "" : it->second;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ResetPageHeaders() {
    // The link carries a live code: no cache keeps the page, no other site
    // frames it (to trick a click) or learns the address from a referrer,
    // and the form posts only back here.
    return {{"Content-Security-Policy", "default-src 'none'; style-src " + StyleHash() +
                                            "; form-action 'self'; frame-ancestors 'none'; base-uri 'none'"},
            {"X-Frame-Options", "DENY"},
            {"Referrer-Policy", "no-referrer"},
            {"Cache-Control", "no-store"},
            {"X-Content-Type-Options", "nosniff"}};
}

Reply ResetPageForm(const std::string& query) {
    auto params = ParseQueryString(query);
    const std::string code = params ? Field(*params, "code") : "";
    // A code over 128 bytes is left out whole, not cut short; an unreadable query gives an empty
    // field as well.
    return Html(200, "Choose a new Pillfall password", Form(code.size() <= 128 ? code : "", ""));
}

Reply ResetPageSubmit(AccountService& accounts, const std::string& formBody) {
    const std::string title = "Choose a new Pillfall password";
    if (formBody.size() > kMaxFormBytes) return Html(413, title, Form("", "The form is too large."));
    auto fields = ParseQueryString(formBody);
    if (!fields) return Html(400, title, Form("", "The form could not be read. Please try again."));
    const std::string code = Field(*fields, "code");
    const std::string password = Field(*fields, "password");
    // Only the refilled field is limited to 128 bytes; the service gets the code as it was sent.
    const std::string keptCode = code.size() <= 128 ? code : "";
    if (password != Field(*fields, "confirm"))
        return Html(400, title, Form(keptCode, "The two passwords do not match."));
    Reply done = accounts.ResetPasswordWith(code, password);
    if (!done.ok()) {
        const std::string message = done.body["error"].value("message", "The password could not be changed.");
        // The service's status goes out unchanged; its error is shown as text that Form escapes.
        return Html(done.status, title, Form(keptCode, message));
    }
    return Html(200, "Password changed",
                "<p>Your new password is set. Sign in with it in the game; other devices have been signed out.</p>\n");
}

}  // namespace cloud
