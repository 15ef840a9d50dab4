// The ping of the browser build: a page can open no connection of its own, so
// the ping is a small request to the server the page came from, and any
// answer counts as the ping coming back (no answer never finishes, as with
// the TCP ping). The address setting has no meaning there.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <atomic>
#include <cstring>
#include <memory>

#include "platform/services/Ping.h"

namespace services {
namespace {

class FetchPing final : public Ping {
public:
    FetchPing() : answered_(std::make_shared<std::atomic<bool>>(false)) {
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = 10000;
        // The flag outlives this ping: the answer may come after it is gone.
        attr.userData = new std::shared_ptr<std::atomic<bool>>(answered_);
        attr.onsuccess = Finished;
        attr.onerror = Finished;
        emscripten_fetch(&attr, "/v1/health");
    }
    bool isDone() override { return answered_->load(); }

private:
    static void Finished(emscripten_fetch_t* fetch) {
        auto* flag = static_cast<std::shared_ptr<std::atomic<bool>>*>(fetch->userData);
        if (fetch->status != 0) (*flag)->store(true);
        emscripten_fetch_close(fetch);
        delete flag;
    }
    std::shared_ptr<std::atomic<bool>> answered_;
};

}  // namespace

std::unique_ptr<Ping> StartPing(const std::string&) { return std::make_unique<FetchPing>(); }

}  // namespace services
