/*
 * Sends each request on a libcurl easy handle from a pool of idle ones, so a later request can
 * reuse the connection a handle still holds. Send borrows a handle, wipes its old options, runs
 * the transfer while Collect fills a local Sink, then returns it. The mutex guards only the pool,
 * so concurrent calls transfer in parallel on separate handles. Any HTTP status, 404 included, is
 * an answer; failed transfers set networkError.
 */
#include "platform/services/client/HttpTransport.h"

#include <curl/curl.h>

#include "cloud/late/CurlApi.h"

#include <memory>

namespace services {
namespace {

constexpr size_t kMaxAnswerBytes = 64u * 1024 * 1024;

struct Sink {
    std::string body;
    bool overflow = false;
};

// Called once per chunk. Returning less than n makes libcurl abort, and overflow tells Send why. A
// body of exactly 64 MiB passes; one more byte is refused.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t n = size * count;
    if (sink->body.size() + n > kMaxAnswerBytes) {
        sink->overflow = true;
        return 0;
    }
    sink->body.append(data, n);
    return n;
}

struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

HttpTransport::HttpTransport(std::string baseUrl) : base_(std::move(baseUrl)) {
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

HttpTransport::~HttpTransport() {
    for (void* h : idle_) curl_easy_cleanup(static_cast<CURL*>(h));
}

// Makes a new handle when none is idle, so the pool grows to the peak number of simultaneous
// requests. Null when libcurl cannot make one.
void* HttpTransport::Borrow() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            void* h = idle_.back();
            idle_.pop_back();
            return h;
        }
    }
    return curl_easy_init();
}

void HttpTransport::Return(void* handle) {
    std::lock_guard lock(mutex_);
    idle_.push_back(handle);
}

WireResponse HttpTransport::Send(const WireRequest& req) {
    WireResponse out;
    auto* curl = static_cast<CURL*>(Borrow());
    if (!curl) {
        out.networkError = "cannot start the HTTP client";
        return out;
    }
    // Clears options but keeps live connections.
    curl_easy_reset(curl);
    std::string url = base_ + req.target;
    Sink sink;
    std::unique_ptr<curl_slist, ListDeleter> headers(curl_slist_append(nullptr, "Content-Type: application/json"));
    std::string auth = "Authorization: Bearer " + req.bearer;
    // Appending returns the same list's head, so ownership is released first; otherwise reset
    // would free the list it is given.
    if (!req.bearer.empty()) headers.reset(curl_slist_append(headers.release(), auth.c_str()));
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, req.method.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    if (req.method == "POST" || req.method == "PUT") {
        // libcurl does not copy the body, so req must outlive the transfer. The explicit size lets
        // it contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, req.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
    } else if (req.method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        char* type = nullptr;
        // The string belongs to the handle, so it is copied before Return.
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        out.status = static_cast<int>(status);
        out.contentType = type ? type : "";
        out.body = std::move(sink.body);
    } else {
        out.networkError = sink.overflow ? "the answer was too large" : curl_easy_strerror(rc);
    }
    // The list dies with this call while the handle lives on in the pool.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    Return(curl);
    return out;
}

}  // namespace services
