/*
 * Makes one blocking HTTP request through libcurl and returns either the answer or an error text.
 * Fetch first checks the address, then runs the transfer; WriteChunk and HeaderLine fill a Sink on
 * the way, which is moved into the answer only when the transfer succeeded. A status such as 404
 * is not an error here: it comes back with its body, and Ok() tells it from a 200.
 */
#include "cloud/oidc/HttpFetch.h"

#include <curl/curl.h>

#include "cloud/late/CurlApi.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace cloud::oidc {
namespace {

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

struct Sink {
    std::string body;
    size_t maxBytes = 0;
    bool tooLong = false;
    int64_t maxAgeMs = -1;
};

// Checks the size before appending, so the body never grows past maxBytes, whatever length the
// server announced or left out.
size_t WriteChunk(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (sink->body.size() + n > sink->maxBytes) {
        sink->tooLong = true;
        return 0;  // ends the transfer
    }
    sink->body.append(data, n);
    return n;
}

std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Called by libcurl for each header line. It must return the full length even for lines it
// ignores, since another value ends the transfer.
size_t HeaderLine(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    // Header names may come in any case, so the line is compared in lower case.
    std::string line = Lower(std::string(data, n));
    if (line.rfind("cache-control:", 0) == 0) {
        auto at = line.find("max-age=");
        if (at != std::string::npos) {
            int64_t v = 0;
            size_t i = at + 8, digits = 0;
            // At most nine digits are read, so the value times 1000 fits easily in 64 bits.
            // "max-age=3600" gives 3,600,000 ms.
            for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) && digits < 9; ++i, ++digits)
                v = v * 10 + (line[i] - '0');
            if (digits > 0) sink->maxAgeMs = v * 1000;
        }
        // Comes after max-age and so overrides it: "no-cache, max-age=600" gives 0.
        if (line.find("no-store") != std::string::npos || line.find("no-cache") != std::string::npos)
            sink->maxAgeMs = 0;
    }
    return n;
}

}  // namespace

bool IsFetchableUrl(const std::string& url, bool allowPlainLoopback) {
    if (url.size() > 2048) return false;
    for (unsigned char c : url)
        if (c <= ' ' || c >= 0x7f) return false;
    std::string rest;
    bool https = false;
    if (url.rfind("https://", 0) == 0) {
        https = true;
        rest = url.substr(8);
    } else if (url.rfind("http://", 0) == 0) {
        rest = url.substr(7);
    } else {
        return false;
    }
    // The part up to the first '/', '?' or '#', or all of the rest when there is none.
    const std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    // An '@' would put a user name before the host, and the cut at ':' below could then take that
    // name for the host.
    if (authority.empty() || authority.find('@') != std::string::npos) return false;
    if (https) return true;
    if (!allowPlainLoopback) return false;
    std::string host = authority;
    // An IPv6 address has colons of its own, so it is matched before the port is cut off.
    // "localhost:8080" is cut to "localhost".
    if (host.rfind("[::1]", 0) == 0) host = "[::1]";
    else host = host.substr(0, host.find(':'));
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

FetchAnswer Fetch(const FetchRequest& req) {
    FetchAnswer out;
    if (!IsFetchableUrl(req.url, req.allowPlainLoopback)) {
        out.error = "only https addresses (or http on loopback) are fetched";
        return out;
    }
    static std::once_flag global;
    // Several threads may fetch at once; call_once makes the later ones wait until the setup is
    // done.
    std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        out.error = "cannot start the HTTP client";
        return out;
    }
    CURL* c = curl.get();
    Sink sink;
    sink.maxBytes = req.maxBytes;
    curl_easy_setopt(c, CURLOPT_URL, req.url.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteChunk);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, HeaderLine);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &sink);
    // Only req.url was checked, and a redirect could lead to an address that was not. A 3xx answer
    // is returned as it is.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, req.timeoutMs);
    // A host that cannot be reached fails after 5 seconds at most, without using up a longer total
    // limit.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::min(req.timeoutMs, 5000L));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "pillfall-cloud");
    std::unique_ptr<curl_slist, ListDeleter> headers(curl_slist_append(nullptr, "Accept: application/json"));
    if (!req.form.empty()) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // libcurl does not copy the form; it reads it from req during the transfer.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, req.form.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(req.form.size()));
    }
    if (!req.basicAuth.empty()) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(c, CURLOPT_USERPWD, req.basicAuth.c_str());
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    CURLcode rc = curl_easy_perform(c);
    // Asked before rc, because a transfer stopped by WriteChunk also ends as a libcurl error,
    // whose text would hide the real cause.
    if (sink.tooLong) {
        out.error = "the answer is larger than " + std::to_string(req.maxBytes / 1024) + " KiB";
        return out;
    }
    if (rc != CURLE_OK) {
        out.error = curl_easy_strerror(rc);
        return out;
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &out.status);
    char* type = nullptr;
    // The pointer belongs to the handle and is gone after cleanup, so the text is copied. It is
    // null when the server sent no content type.
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) out.contentType = type;
    out.body = std::move(sink.body);
    out.maxAgeMs = sink.maxAgeMs;
    return out;
}

}  // namespace cloud::oidc
