/*
 * Decides how the game learns whether it is online, and answers each check with a task that
 * succeeds or fails through the main-thread queue. Settings choose between a real web GET, the
 * start-up result of the embedded service and a fixed offline answer. InternetReachable answers at
 * once without any traffic, while the outcome of Get arrives later. Only the web GET uses a
 * thread, which shares a locked mailbox with its probe.
 */
#include "Scripts/online/ConnectivityProbe.h"

#include <mutex>
#include <vector>
#include <thread>

#include "platform/engine/WebPage.h"
#include "platform/services/CloudServices.h"
#include "platform/services/client/LinkedTransports.h"

namespace {

// Where a finished GET reports. The probe may be gone (and with it the main
// loop) before the answer comes; then the answer is dropped.
struct Mailbox {
    std::mutex mutex;
    // Read and cleared only under the mutex; null means the probe is gone.
    engine::MainThreadQueue* queue = nullptr;
};

class WebGetProbe final : public ConnectivityProbe {
public:
    explicit WebGetProbe(std::string address) : address_(std::move(address)) {}
    // Taking each lock waits out a thread that is just posting, so no thread touches the queue
    // once this returns. The threads' own shared pointers keep the mailboxes alive after that.
    ~WebGetProbe() override {
        for (auto& box : mailboxes_) {
            std::lock_guard lock(box->mutex);
            box->queue = nullptr;
        }
    }

    bool InternetReachable() const override { return true; }

    engine::Task<engine::Unit> Get(engine::MainThreadQueue& queue) override {
        engine::Task<engine::Unit> task;
        if (!engine::WebPage::IsWebAddress(address_)) {
            // Even a refusal goes through the queue, so callers get every outcome the same way.
            queue.Post([task] { task.SetError({1, "the probe address is not a web address"}); });
            return task;
        }
        auto box = std::make_shared<Mailbox>();
        box->queue = &queue;
        // A count of 1 means the request's thread has ended and dropped its share. The list itself
        // has no lock, so Get and the destructor must not overlap.
        std::erase_if(mailboxes_, [](const auto& b) { return b.use_count() == 1; });
        mailboxes_.push_back(box);
        // Detached: a hung request must not hold up the game when it quits.
        std::thread([box, task, address = address_] {
            const std::unique_ptr<services::Transport> http = services::MakeHttpTransport(address);
            services::WireResponse answer = http->Send({"GET", "", "", ""});
            // Status 204 or 302 passes, 404 or 503 fails; 0 needs its own test because it is also
            // below 400.
            const bool ok = answer.status != 0 && answer.status < 400;
            std::lock_guard lock(box->mutex);
            // The lock stays held through the post, or the queue could vanish between check and
            // use.
            if (!box->queue) return;
            box->queue->Post([task, ok] {
                if (ok)
                    task.SetResult({});
                else
                    task.SetError({1, "the connectivity probe got no answer"});
            });
        }).detach();
        return task;
    }

private:
    std::string address_;
    std::vector<std::shared_ptr<Mailbox>> mailboxes_;
};

class EmbeddedProbe final : public ConnectivityProbe {
public:
    explicit EmbeddedProbe(bool opened) : opened_(opened) {}
    bool InternetReachable() const override { return true; }
    engine::Task<engine::Unit> Get(engine::MainThreadQueue& queue) override {
        engine::Task<engine::Unit> task;
        queue.Post([task, ok = opened_] {
            if (ok)
                task.SetResult({});
            else
                task.SetError({1, "the embedded service did not open"});
        });
        return task;
    }

private:
    bool opened_;
};

class OfflineProbe final : public ConnectivityProbe {
public:
    bool InternetReachable() const override { return false; }
    engine::Task<engine::Unit> Get(engine::MainThreadQueue& queue) override {
        engine::Task<engine::Unit> task;
        queue.Post([task] { task.SetError({1, "offline"}); });
        return task;
    }
};

}  // namespace

std::unique_ptr<ConnectivityProbe> MakeWebGetProbe(std::string address) {
    return std::make_unique<WebGetProbe>(std::move(address));
}
std::unique_ptr<ConnectivityProbe> MakeEmbeddedProbe(const services::CloudServices& cloud) {
    // The start-up error is read once here, so later changes don't alter the answer and the
    // service need not outlive the probe.
    return std::make_unique<EmbeddedProbe>(cloud.StartupError().empty());
}
std::unique_ptr<ConnectivityProbe> MakeOfflineProbe() { return std::make_unique<OfflineProbe>(); }

// Trailing slashes go first: "host//" gives "host/v1/health", and an empty base gives
// "/v1/health".
std::string CloudHealthAddress(const std::string& baseUrl) {
    std::string base = baseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/v1/health";
}

// The order matters: Off beats a custom probe address, which in turn beats the endpoint's own
// health address. Without a service object, the remaining case counts as offline.
std::unique_ptr<ConnectivityProbe> MakeConnectivityProbe(const engine::Settings& settings,
                                                         const services::CloudServices* cloud) {
    const engine::CloudEndpoint& endpoint = settings.cloudEndpoint;
    if (endpoint.mode == engine::CloudMode::Off) return MakeOfflineProbe();
    if (settings.probeUrl != engine::Settings::kDefaultProbeUrl) return MakeWebGetProbe(settings.probeUrl);
    if (endpoint.mode == engine::CloudMode::Url) return MakeWebGetProbe(CloudHealthAddress(endpoint.url));
    if (!cloud) return MakeOfflineProbe();
    return MakeEmbeddedProbe(*cloud);
}
