// The browser's flavour of HttpTransport: the request goes out through the
// browser's fetch, started asynchronously on the page's main thread (where the
// network lives), while the calling worker thread waits for its answer. The
// game's main loop never waits on the network; a worker waits as it would on
// libcurl.
#include "platform/services/client/HttpTransport.h"

#include <emscripten/fetch.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

namespace services {
namespace {

constexpr size_t kMaxAnswerBytes = 64u * 1024 * 1024;
constexpr unsigned kTimeoutMs = 30000;
// A little beyond the fetch's own time-out, so that the fetch normally answers first.
constexpr auto kWaitLimit = std::chrono::milliseconds(kTimeoutMs + 5000);

struct FetchCall {
    std::string url, method, body;
    std::vector<std::string> headerText;
    std::vector<const char*> headers;  // name, value, ..., null: the form fetch wants

    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    WireResponse out;
};

std::string ContentType(emscripten_fetch_t* fetch) {
    const size_t length = emscripten_fetch_get_response_headers_length(fetch);
    if (length == 0) return {};
    std::string all(length + 1, '\0');
    emscripten_fetch_get_response_headers(fetch, all.data(), all.size());
    all.resize(length);
    std::string lower = all;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const size_t at = lower.find("content-type:");
    if (at == std::string::npos) return {};
    size_t start = at + std::strlen("content-type:");
    const size_t end = all.find_first_of("\r\n", start);
    while (start < all.size() && all[start] == ' ') ++start;
    return all.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Runs on the main thread for success and failure alike (fetch calls a 404 an error too).
void Finished(emscripten_fetch_t* fetch) {
    auto* holder = static_cast<std::shared_ptr<FetchCall>*>(fetch->userData);
    FetchCall& call = **holder;
    WireResponse out;
    if (fetch->status == 0) {
        out.networkError = "the service could not be reached";
    } else if (fetch->numBytes > kMaxAnswerBytes) {
        out.networkError = "the answer was too large";
    } else {
        out.status = fetch->status;
        out.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
        out.contentType = ContentType(fetch);
    }
    emscripten_fetch_close(fetch);
    {
        std::lock_guard lock(call.mutex);
        call.out = std::move(out);
        call.done = true;
    }
    call.finished.notify_all();
    delete holder;
}

void StartOnMain(void* arg) {
    auto* holder = static_cast<std::shared_ptr<FetchCall>*>(arg);
    FetchCall& call = **holder;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, call.method.c_str(), sizeof attr.requestMethod - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.requestHeaders = call.headers.data();
    attr.timeoutMSecs = kTimeoutMs;
    if (!call.body.empty()) {
        attr.requestData = call.body.data();
        attr.requestDataSize = call.body.size();
    }
    attr.userData = holder;
    attr.onsuccess = Finished;
    attr.onerror = Finished;
    emscripten_fetch(&attr, call.url.c_str());
}

}  // namespace

HttpTransport::HttpTransport(std::string baseUrl) : base_(std::move(baseUrl)) {
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
}

HttpTransport::~HttpTransport() = default;

void* HttpTransport::Borrow() { return nullptr; }
void HttpTransport::Return(void*) {}

WireResponse HttpTransport::Send(const WireRequest& req) {
    WireResponse out;
    // The page's main thread runs the game's frames: waiting there would stop them
    // and the very callback that ends the wait.
    if (emscripten_is_main_browser_thread()) {
        out.networkError = "HTTP is sent from a worker thread in the browser";
        return out;
    }
    auto call = std::make_shared<FetchCall>();
    call->url = base_ + req.target;
    call->method = req.method;
    call->body = req.body;
    call->headerText = {"Content-Type", "application/json"};
    if (!req.bearer.empty()) {
        call->headerText.push_back("Authorization");
        call->headerText.push_back("Bearer " + req.bearer);
    }
    for (const std::string& h : call->headerText) call->headers.push_back(h.c_str());
    call->headers.push_back(nullptr);

    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, StartOnMain, new std::shared_ptr<FetchCall>(call));
    std::unique_lock lock(call->mutex);
    if (!call->finished.wait_for(lock, kWaitLimit, [&] { return call->done; })) {
        out.networkError = "the service did not answer in time";
        return out;
    }
    return std::move(call->out);
}

}  // namespace services
