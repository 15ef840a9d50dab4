/*
 * Turns one command-line text into a checked ProviderConfig. ParseProviderFlag cuts the text up,
 * tests the fields in turn and reads the secret file last, so a text with a bad field opens no
 * file. The first problem found ends the parse with its reason in `error`; on success `error` is
 * left as it was.
 */
#include "cloud/oidc/ProviderConfig.h"

#include <fstream>
#include <sstream>

#include "cloud/oidc/HttpFetch.h"

namespace cloud::oidc {

bool IsProviderName(const std::string& name) {
    if (name.empty() || name.size() > 32) return false;
    for (unsigned char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
    return true;
}

std::optional<ProviderConfig> ParseProviderFlag(const std::string& text, std::string& error) {
    // Only the first '=' ends the name, so a later one stays in its field.
    const auto eq = text.find('=');
    if (eq == std::string::npos) {
        error = "expected NAME=ISSUER_URL,CLIENT_ID[,CLIENT_SECRET_FILE]";
        return std::nullopt;
    }
    ProviderConfig c;
    c.name = text.substr(0, eq);
    if (!IsProviderName(c.name)) {
        error = "the provider name must be 1 to 32 of a-z, 0-9, '-' and '_'";
        return std::nullopt;
    }
    std::string rest = text.substr(eq + 1);
    std::string parts[3];
    int n = 0;
    // With "u,c,f,x" the third field still has a comma after it, so another round starts with n at
    // 3 and is refused before it could write past parts[2].
    for (size_t at = 0; n < 4;) {
        const auto comma = rest.find(',', at);
        if (n == 3) {
            error = "too many fields after the name";
            return std::nullopt;
        }
        parts[n++] = rest.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    c.issuer = parts[0];
    c.clientId = parts[1];
    if (c.issuer.empty() || c.clientId.empty()) {
        error = "the issuer URL and the client id are both needed";
        return std::nullopt;
    }
    if (!IsFetchableUrl(c.issuer) || c.issuer.find_first_of("?#") != std::string::npos) {
        error = "the issuer must be an https URL (http only on loopback), without query";
        return std::nullopt;
    }
    if (c.clientId.size() > 256) {
        error = "the client id is longer than 256 bytes";
        return std::nullopt;
    }
    // An empty third field ("u,c,") counts as no secret file and gives a public client.
    if (n == 3 && !parts[2].empty()) {
        std::ifstream in(parts[2], std::ios::binary);
        if (!in) {
            error = "cannot read the client secret file " + parts[2];
            return std::nullopt;
        }
        std::stringstream s;
        s << in.rdbuf();
        c.clientSecret = s.str();
        // "abc \r\n" becomes "abc"; leading blanks and tabs stay part of the secret. The size
        // check below counts what is left.
        while (!c.clientSecret.empty() && (c.clientSecret.back() == '\n' || c.clientSecret.back() == '\r' ||
                                           c.clientSecret.back() == ' '))
            c.clientSecret.pop_back();
        if (c.clientSecret.empty() || c.clientSecret.size() > 1024) {
            error = "the client secret file " + parts[2] + " is empty or longer than 1 KiB";
            return std::nullopt;
        }
    }
    return c;
}

}  // namespace cloud::oidc
