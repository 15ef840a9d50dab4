/*
 * Sends each mail over a libcurl handle made for that one call. Send formats the whole text first,
 * then sets the envelope addresses and lets libcurl pull the text through ReadChunk. The result of
 * the transfer becomes either nullopt or an error text. No connection or handle is kept between
 * calls.
 */
#include "cloud/mail/SmtpMailer.h"

#include <curl/curl.h>

#include "cloud/late/CurlApi.h"

#include <cstring>
#include <memory>

#include "cloud/auth/Secrets.h"

namespace cloud {
namespace {

struct Upload {
    const std::string* text;
    size_t offset = 0;
};

// libcurl calls this until it returns 0, which ends the message. With 10,000 bytes of text and
// room for 4,096, the calls return 4,096, 4,096, 1,808 and then 0.
size_t ReadChunk(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    size_t room = size * count;
    size_t left = up->text->size() - up->offset;
    size_t n = left < room ? left : room;
    std::memcpy(buffer, up->text->data() + up->offset, n);
    up->offset += n;
    return n;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

SmtpMailer::SmtpMailer(SmtpOptions options, const Clock& clock) : options_(std::move(options)), clock_(clock) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

std::optional<std::string> SmtpMailer::Send(const MailMessage& m) {
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return "cannot start the mail client";
    const int64_t now = clock_.NowMs();
    std::string text = FormatMail(m, now, std::to_string(now) + "-" + NewUserId().substr(0, 12) + "@pillfall-cloud");
    Upload up{&text};
    std::string from = "<" + m.from + ">";
    // libcurl keeps only the pointer to this list, so the list must live until the transfer is
    // over.
    std::unique_ptr<curl_slist, ListDeleter> rcpt(curl_slist_append(nullptr, ("<" + m.to + ">").c_str()));
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, options_.url.c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadChunk);
    curl_easy_setopt(c, CURLOPT_READDATA, &up);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    // Limits the whole transfer to 30 seconds, so a relay that stalls cannot hold the calling
    // thread for longer.
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 30L);
    // Keeps libcurl from using signals for its timeouts, which do not suit a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    if (!options_.user.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, options_.user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, options_.password.c_str());
    }
    CURLcode rc = curl_easy_perform(c);
    // The same opening words cover every failed transfer, a timeout or a failed connection
    // included. The part after them is libcurl's fixed text for the code.
    if (rc != CURLE_OK) return std::string("mail relay refused the message: ") + curl_easy_strerror(rc);
    return std::nullopt;
}

}  // namespace cloud
