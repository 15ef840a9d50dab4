#include "cloud/http/HttpServer.h"

// Asio 1.74 turns co_await on for clang only when it finds the coroutines
// TS header of clang's own library; with libstdc++ clang has the standard
// <coroutine>, which is all Asio needs (as its GCC branch checks).
#if defined(__clang__) && !defined(BOOST_ASIO_HAS_CO_AWAIT) && defined(__cpp_impl_coroutine) && \
    __has_include(<coroutine>)
#define BOOST_ASIO_HAS_CO_AWAIT 1
#endif

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "cloud/http/ConnectionTable.h"
#include "cloud/runs/VerifierPool.h"
#include "cloud/versus/VersusHub.h"
#include "wire/ErrorAnswer.h"
#include "wire/VersusFields.h"

namespace cloud {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

// The body of an error answer, as the service itself words them.
std::string ErrorBody(const char* message) {
    return wire::error_answer::Body(1, message).dump();
}

// An answer the loop gives without asking the service: framing faults and limits.
struct LoopAnswer {
    http::status status;
    const char* message;
};

bool IsDigits(beast::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

beast::string_view Trim(beast::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Framing a front proxy might read differently from us is refused outright
// rather than guessed at: a second Content-Length (even an equal one), a list
// in it, Content-Length beside Transfer-Encoding, or any coding but chunked.
std::optional<LoopAnswer> FramingProblem(const http::request_parser<http::string_body>::value_type& req) {
    auto lengths = req.equal_range(http::field::content_length);
    auto codings = req.equal_range(http::field::transfer_encoding);
    size_t nLength = static_cast<size_t>(std::distance(lengths.first, lengths.second));
    size_t nCoding = static_cast<size_t>(std::distance(codings.first, codings.second));
    if (nLength > 1) return LoopAnswer{http::status::bad_request, "More than one Content-Length"};
    if (nLength == 1 && nCoding > 0)
        return LoopAnswer{http::status::bad_request, "Content-Length together with Transfer-Encoding"};
    if (nLength == 1 && !IsDigits(Trim(lengths.first->value())))
        return LoopAnswer{http::status::bad_request, "Content-Length is not a number"};
    if (nCoding > 1) return LoopAnswer{http::status::bad_request, "More than one Transfer-Encoding"};
    if (nCoding == 1 && !beast::iequals(Trim(codings.first->value()), "chunked"))
        return LoopAnswer{http::status::bad_request, "Only the chunked transfer coding is accepted"};
    return std::nullopt;
}

// Where the header in `data` ends (just past its empty line), looking from
// `from` on; npos while it has not.
size_t HeaderEnd(beast::string_view data, size_t from) {
    from = from < 3 ? 0 : from - 3;
    auto at = data.find("\r\n\r\n", from);
    return at == beast::string_view::npos ? at : at + 4;
}

// A line of the header that starts with a space or a tab continues the one
// before it (obsolete line folding). Proxies disagree on whether the fold
// joins the lines or starts a field of its own, so it is refused wherever it is.
bool HasObsFold(beast::string_view head) {
    for (size_t at = head.find("\r\n"); at != beast::string_view::npos && at + 2 < head.size();
         at = head.find("\r\n", at + 2))
        if (head[at + 2] == ' ' || head[at + 2] == '\t') return true;
    return false;
}

// HTTP/1.1 names the host in every request (a proxy routes by it); one
// without, or with two, is refused rather than guessed at.
std::optional<LoopAnswer> HostProblem(const http::request_parser<http::string_body>::value_type& req) {
    auto hosts = req.equal_range(http::field::host);
    const auto n = std::distance(hosts.first, hosts.second);
    if (n > 1) return LoopAnswer{http::status::bad_request, "More than one Host"};
    if (n == 0 && req.version() >= 11) return LoopAnswer{http::status::bad_request, "Host is missing"};
    return std::nullopt;
}

std::optional<LoopAnswer> ReadProblem(const error_code& ec) {
    if (ec == http::error::body_limit) return LoopAnswer{http::status::payload_too_large, "Request body too large"};
    if (ec == http::error::header_limit)
        return LoopAnswer{http::status::request_header_fields_too_large, "Request header too large"};
    // A closed or timed-out connection gets no answer: nobody is listening for one.
    if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == asio::error::eof ||
        ec == asio::error::connection_reset || ec == asio::error::operation_aborted || ec == http::error::partial_message)
        return std::nullopt;
    return LoopAnswer{http::status::bad_request, "Bad request"};
}

}  // namespace

namespace websocket = beast::websocket;
using WsStream = websocket::stream<beast::tcp_stream>;

// One match socket as the hub sees it. The socket lives here, so that a
// write still under way keeps it alive; every touch of it is on its strand.
// Messages go out one at a time, in order; Close sends the close frame
// after what is queued.
class VersusSocket final : public versus::Connection, public std::enable_shared_from_this<VersusSocket> {
public:
    VersusSocket(beast::tcp_stream stream, size_t maxQueued)
        : ws(std::move(stream)), strand_(ws.get_executor()), maxQueued_(maxQueued) {}

    void Send(std::string text) override {
        asio::post(strand_, [self = shared_from_this(), text = std::move(text)]() mutable {
            if (self->closing_) return;
            self->queuedBytes_ += text.size();
            // A reader this slow is gone as far as a match goes.
            if (self->queuedBytes_ > self->maxQueued_) {
                self->Abort();
                return;
            }
            self->queue_.push_back(std::move(text));
            self->Pump();
        });
    }
    void Close() override {
        asio::post(strand_, [self = shared_from_this()] {
            self->closing_ = true;
            self->Pump();
        });
    }
    void Abort() {
        closing_ = true;
        queue_.clear();
        error_code ec;
        beast::get_lowest_layer(ws).socket().close(ec);
    }

    WsStream ws;

private:
    void Pump() {
        if (writing_ || (queue_.empty() && !closing_)) return;
        writing_ = true;
        asio::co_spawn(strand_, Write(shared_from_this()), asio::detached);
    }
    static asio::awaitable<void> Write(std::shared_ptr<VersusSocket> self) {
        error_code ec;
        while (!self->queue_.empty() && !ec) {
            std::string text = std::move(self->queue_.front());
            self->queue_.pop_front();
            self->ws.text(true);
            co_await self->ws.async_write(asio::buffer(text), asio::redirect_error(asio::use_awaitable, ec));
            self->queuedBytes_ -= std::min(self->queuedBytes_, text.size());
        }
        if (!ec && self->closing_ && !self->closed_ && self->ws.is_open()) {
            self->closed_ = true;
            co_await self->ws.async_close(websocket::close_code::policy_error, asio::redirect_error(asio::use_awaitable, ec));
        }
        if (ec) self->Abort();
        self->writing_ = false;
        if (!self->queue_.empty()) self->Pump();
    }

    asio::any_io_executor strand_;
    size_t maxQueued_;
    std::deque<std::string> queue_;
    size_t queuedBytes_ = 0;
    bool writing_ = false, closing_ = false, closed_ = false;
};

// What the connection table needs to reach one connection's socket: its
// strand (the socket is only touched there) and its descriptor.
struct SocketHandle {
    asio::any_io_executor strand;
    tcp::socket* socket = nullptr;  // while its session runs; set and cleared on the strand
    std::atomic<int> fd{-1};
};

static ConnectionLimits LimitsOf(const ServerOptions& o) {
    return ConnectionLimits{o.maxConnections, o.maxConnectionsPerAddress, o.maxConnectionsPerPrefix, o.maxQueuedBytes,
                            o.slowReaderMs,   o.evictionBurst,   o.evictionsPerSecond};
}

struct HttpServer::Impl {
    Impl(CloudService& s, ServerOptions o)
        : service(s), options(o), table(LimitsOf(o)), pool(o.threads < 1 ? 1 : o.threads) {}

    CloudService& service;
    ServerOptions options;

    // Declared before the loop: sessions torn down with the loop still count out here.
    ConnectionTable table;

    asio::io_context loop;
    tcp::acceptor acceptor{loop};
    // Destroyed first: its workers finish before the loop they answer to goes.
    asio::thread_pool pool;
    std::atomic<bool> stopped{false};
    bool bound = false;

    // Readiness, kept by a thread of its own so that asking costs the loop
    // nothing and never waits for a worker or a pooled connection.
    std::thread prober;
    std::mutex probeMutex;
    std::condition_variable probeWake;
    std::atomic<int64_t> lastAnswerMs{-1};  // steady-clock time the store last answered

    static int64_t SteadyMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void ProbeOnce() {
        if (service.StoreAnswers()) lastAnswerMs = SteadyMs();
    }
    void ProbeLoop() {
        std::unique_lock lock(probeMutex);
        while (!stopped) {
            probeWake.wait_for(lock, std::chrono::milliseconds(options.readyProbeMs), [&] { return stopped.load(); });
            if (stopped) break;
            lock.unlock();
            ProbeOnce();
            lock.lock();
        }
    }
    bool Ready() const {
        int64_t last = lastAnswerMs;
        return last >= 0 && SteadyMs() - last <= options.readyStaleMs;
    }
    // Health (alive, and the store file is still ours) and readiness (the
    // store answered lately), answered right here on the loop.
    std::optional<HttpResponse> LoopProbe(const HttpRequest& req) const {
        const std::string path = req.target.substr(0, req.target.find('?'));
        const bool health = path == "/v1/health";
        if ((!health && path != "/v1/ready") || req.method != "GET") return std::nullopt;
        HttpResponse out;
        if (service.database().Lost() || (!health && !Ready())) {
            out.status = 503;
            out.body = ErrorBody("Store unavailable");
        } else if (!health && !service.VerifiersRun()) {
            // Proofs would only queue up here: a balancer sends players to an instance that decides them.
            out.status = 503;
            out.body = ErrorBody(kNoVerifierRuns);
        } else {
            out.body = health ? R"({"status":"ok"})" : R"({"status":"ready"})";
        }
        return out;
    }

    // A read the service answers from what it holds, on the loop itself;
    // none, and the request goes to a worker.
    std::optional<HttpResponse> KeptAnswer(const HttpRequest& req) {
        if (!options.answerKeptOnLoop) return std::nullopt;
        try {
            return service.HandleKept(req);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    static ConnectionTable::Hooks HooksFor(const std::shared_ptr<SocketHandle>& h) {
        ConnectionTable::Hooks hooks;
        hooks.close = [h](bool abort) {
            asio::post(h->strand, [h, abort] {
                if (!h->socket) return;
                error_code ec;
                // A slow reader's unsent bytes would otherwise stay with the
                // kernel, trickling out to the client that does not read.
                if (abort) h->socket->set_option(asio::socket_base::linger(true, 0), ec);
                h->socket->close(ec);
            });
        };
        hooks.unsent = [h]() -> size_t {
            int n = 0;
            const int fd = h->fd;
            return fd >= 0 && ::ioctl(fd, SIOCOUTQ, &n) == 0 && n > 0 ? static_cast<size_t>(n) : 0;
        };
        return hooks;
    }

    // Best effort, never waits: the connection is over the limit, so it gets
    // no buffer and no coroutine of its own. A client turned away may come
    // back thousands of times a second, so the close is a reset: one packet,
    // and no closing handshake or TIME_WAIT socket left on our side.
    static void Refuse(tcp::socket& socket) {
        static const std::string body = ErrorBody("Too many connections");
        static const std::string text = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
                                        "X-Content-Type-Options: nosniff\r\nContent-Length: " +
                                        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        error_code ec;
        socket.non_blocking(true, ec);
        socket.write_some(asio::buffer(text), ec);
        socket.set_option(asio::socket_base::linger(true, 0), ec);
        socket.close(ec);
    }

    asio::awaitable<void> AcceptLoop();
    asio::awaitable<void> Session(tcp::socket socket, std::string address, ConnectionTable::Id id,
                                  std::shared_ptr<SocketHandle> handle);
    asio::awaitable<bool> Answer(beast::tcp_stream& stream, ConnectionTable::Id id, const SocketHandle& handle,
                                 http::response<http::string_body>& res);
    asio::awaitable<void> Linger(beast::tcp_stream& stream, size_t upTo);
    asio::awaitable<void> VersusSession(beast::tcp_stream stream, http::request<http::string_body> req,
                                        SocketHandle& handle);
};

// The match socket, from its upgrade to its end. Messages go to the hub as
// they come; a hello's sign-in (a store read) runs on a worker while the
// socket waits for it.
asio::awaitable<void> HttpServer::Impl::VersusSession(beast::tcp_stream stream, http::request<http::string_body> req,
                                                      SocketHandle& handle) {
    stream.expires_never();
    auto socket = std::make_shared<VersusSocket>(std::move(stream), options.versusQueuedBytes);
    handle.socket = &beast::get_lowest_layer(socket->ws).socket();
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = std::chrono::milliseconds(options.headerTimeoutMs);
    timeouts.idle_timeout = std::chrono::milliseconds(options.versusIdleMs);
    timeouts.keep_alive_pings = true;
    socket->ws.set_option(timeouts);
    // Larger than any message, so that an oversized one reaches the parser and is answered with its fault.
    socket->ws.read_message_max(wire::versus::kMaxMessageBytes * 8);
    error_code ec;
    co_await socket->ws.async_accept(req, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    versus::VersusHub& hub = *options.versus;
    const uint64_t id = hub.Connect(socket);
    // The hub lets go of the socket however this ends, also when the server
    // stops with the socket open and this frame is only destroyed: a socket
    // the hub kept would outlive the loop it belongs to.
    struct LeavesHub {
        versus::VersusHub& hub;
        uint64_t id;
        ~LeavesHub() { hub.Disconnected(id); }
    } leaves{hub, id};
    beast::flat_buffer buffer;
    while (!stopped) {
        co_await socket->ws.async_read(buffer, asio::redirect_error(asio::use_awaitable, ec));
        if (ec) break;
        const std::string text = beast::buffers_to_string(buffer.data());
        buffer.consume(buffer.size());
        if (!socket->ws.got_text()) {
            hub.Receive(id, "");  // not text: malformed, and the socket closes
            continue;
        }
        if (std::optional<std::string> token = hub.Receive(id, text)) {
            std::string why;
            std::optional<versus::Player> player;
            try {
                player = co_await asio::co_spawn(
                    pool,
                    [this, &token, &why]() -> asio::awaitable<std::optional<versus::Player>> {
                        co_return service.VersusPlayer(*token, why);
                    },
                    asio::use_awaitable);
            } catch (const std::exception& e) {
                why = "the store does not answer";
            }
            hub.SignedIn(id, std::move(player), why);
        }
    }
    socket->Abort();
}

asio::awaitable<void> HttpServer::Impl::AcceptLoop() {
    asio::steady_timer pause(loop);
    while (!stopped) {
        error_code ec;
        tcp::socket socket = co_await acceptor.async_accept(asio::make_strand(loop), asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            if (!acceptor.is_open() || ec == asio::error::operation_aborted) co_return;
            // Out of descriptors or memory: pause rather than spin on the same error.
            pause.expires_after(std::chrono::milliseconds(50));
            co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        auto peer = socket.remote_endpoint(ec);
        if (ec) continue;
        std::string address = peer.address().to_string();
        auto handle = std::make_shared<SocketHandle>();
        handle->strand = socket.get_executor();
        const auto id = table.Admit(address, options.trustedProxies.Trusts(address), HooksFor(handle));
        if (id == 0) {
            if (options.metrics) options.metrics->ConnectionRefused();
            Refuse(socket);
            continue;
        }
        socket.set_option(tcp::no_delay(true), ec);
        // A small fixed buffer rather than the kernel's own, which grows to
        // megabytes for each client that reads slowly.
        if (options.sendBufferBytes) socket.set_option(asio::socket_base::send_buffer_size(static_cast<int>(options.sendBufferBytes)), ec);
        handle->fd = socket.native_handle();
        auto executor = socket.get_executor();
        asio::co_spawn(executor, Session(std::move(socket), std::move(address), id, std::move(handle)), asio::detached);
    }
}

asio::awaitable<bool> HttpServer::Impl::Answer(beast::tcp_stream& stream, ConnectionTable::Id id,
                                               const SocketHandle& handle, http::response<http::string_body>& res) {
    error_code ec;
    res.set("X-Content-Type-Options", "nosniff");
    // The body plus a generous header: what this answer holds until the kernel has it all.
    table.Queue(id, res.body().size() + 512);
    stream.expires_after(std::chrono::milliseconds(options.writeTimeoutMs));
    co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
    int unsent = 0;
    if (!ec && ::ioctl(handle.fd, SIOCOUTQ, &unsent) != 0) unsent = 0;
    table.Written(id, unsent > 0 ? static_cast<size_t>(unsent) : 0);
    co_return !ec;
}

// After an early answer (a body too large, say) the client may still be
// sending. Closing at once would reset the connection and lose the answer on
// its way, so the rest is read and dropped for a short, bounded while.
asio::awaitable<void> HttpServer::Impl::Linger(beast::tcp_stream& stream, size_t upTo) {
    error_code ec;
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream.expires_after(std::chrono::milliseconds(2000));
    std::vector<char> sink(16 * 1024);
    size_t dropped = 0;
    while (!ec && dropped <= upTo) {
        dropped += co_await stream.async_read_some(asio::buffer(sink), asio::redirect_error(asio::use_awaitable, ec));
    }
}

asio::awaitable<void> HttpServer::Impl::Session(tcp::socket socket, std::string address, ConnectionTable::Id id,
                                                std::shared_ptr<SocketHandle> handle) {
    beast::tcp_stream stream(std::move(socket));
    // Declared after the stream, so the table lets go of the socket before it closes.
    struct Counted {
        Impl& impl;
        ConnectionTable::Id id;
        SocketHandle& handle;
        ~Counted() {
            impl.table.Leave(id);
            handle.fd = -1;
            handle.socket = nullptr;
        }
    } counted{*this, id, *handle};
    handle->socket = &stream.socket();
    beast::flat_buffer buffer(64 * 1024);
    const size_t bodyLimit = service.options().maxBodyBytes;
    auto refuse = [&](const LoopAnswer& a, unsigned version) {
        http::response<http::string_body> res{a.status, version};
        res.set(http::field::content_type, "application/json");
        res.body() = ErrorBody(a.message);
        res.keep_alive(false);
        res.prepare_payload();
        return res;
    };

    while (!stopped) {
        error_code ec;
        if (buffer.size() == 0) {
            // Waiting for the next request: give back what the last one grew.
            buffer.shrink_to_fit();
            // Idle: the one state in which the connection may be closed to make room for another.
            table.Idle(id);
            stream.expires_after(std::chrono::milliseconds(options.idleTimeoutMs));
            size_t n = co_await stream.async_read_some(buffer.prepare(512), asio::redirect_error(asio::use_awaitable, ec));
            if (ec || !table.Busy(id)) break;
            buffer.commit(n);
        }

        stream.expires_after(std::chrono::milliseconds(options.headerTimeoutMs));
        // The whole header first, as sent, to look for folded lines (the
        // parser unfolds them without a word); the parser then reads it from the buffer.
        size_t headEnd = beast::string_view::npos;
        for (size_t seen = 0;;) {
            const beast::string_view data(static_cast<const char*>(buffer.data().data()), buffer.size());
            headEnd = HeaderEnd(data, seen);
            if (headEnd != beast::string_view::npos || buffer.size() > options.maxHeaderBytes ||
                buffer.size() >= buffer.max_size())
                break;
            seen = buffer.size();
            const size_t room = std::min<size_t>(4096, buffer.max_size() - buffer.size());
            size_t n = co_await stream.async_read_some(buffer.prepare(room), asio::redirect_error(asio::use_awaitable, ec));
            if (ec) break;
            buffer.commit(n);
        }
        if (ec && !ReadProblem(ec)) break;
        std::optional<LoopAnswer> problem;
        if (ec) problem = ReadProblem(ec);
        if (!problem && headEnd != beast::string_view::npos &&
            HasObsFold(beast::string_view(static_cast<const char*>(buffer.data().data()), headEnd)))
            problem = LoopAnswer{http::status::bad_request, "Folded header lines are not accepted"};

        http::request_parser<http::string_body> parser;
        parser.header_limit(static_cast<std::uint32_t>(options.maxHeaderBytes));
        parser.body_limit(bodyLimit);
        if (!problem) {
            co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
            if (ec) {
                problem = ReadProblem(ec);
                if (!problem) break;
            } else {
                problem = FramingProblem(parser.get());
                if (!problem) problem = HostProblem(parser.get());
            }
        }
        if (!problem && !parser.is_done()) {
            auto expect = parser.get()[http::field::expect];
            if (beast::iequals(expect, "100-continue")) {
                http::response<http::empty_body> go{http::status::continue_, parser.get().version()};
                stream.expires_after(std::chrono::milliseconds(options.writeTimeoutMs));
                co_await http::async_write(stream, go, asio::redirect_error(asio::use_awaitable, ec));
                if (ec) break;
            }
            stream.expires_after(std::chrono::milliseconds(options.bodyTimeoutMs));
            co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
            if (ec) {
                problem = ReadProblem(ec);
                if (!problem) break;
            }
        }
        const unsigned version = parser.get().version() == 10 ? 10 : 11;
        if (!problem && websocket::is_upgrade(parser.get())) {
            const std::string target(parser.get().target());
            if (options.versus && target.substr(0, target.find('?')) == wire::versus::kPath) {
                if (options.accessLog) std::fprintf(stderr, "GET %s 101\n", wire::versus::kPath);
                co_await VersusSession(std::move(stream), parser.release(), *handle);
                co_return;
            }
            problem = LoopAnswer{http::status::not_found, "Not found"};
        }
        if (problem) {
            // The rest of the stream cannot be trusted to start a request: answer and close.
            auto res = refuse(*problem, version);
            if (options.accessLog) std::fprintf(stderr, "- - %d\n", static_cast<int>(problem->status));
            if (options.metrics) options.metrics->Record(RequestMetrics::kOther, static_cast<int>(problem->status), 0);
            if (co_await Answer(stream, id, *handle, res)) co_await Linger(stream, bodyLimit);
            break;
        }

        auto& in = parser.get();
        const auto started = std::chrono::steady_clock::now();
        HttpRequest req;
        req.method = std::string(in.method_string());
        req.target = std::string(in.target());
        req.authorization = std::string(in[http::field::authorization]);
        req.acceptEncoding = std::string(in[http::field::accept_encoding]);
        req.ifNoneMatch = std::string(in[http::field::if_none_match]);
        req.body = std::move(in.body());
        if (options.trustedProxies.empty()) {
            req.remoteAddress = address;
        } else {
            std::vector<std::string_view> hops;
            for (auto [at, end] = in.equal_range("X-Forwarded-For"); at != end; ++at)
                hops.emplace_back(at->value().data(), at->value().size());
            req.remoteAddress = options.trustedProxies.ClientAddress(address, hops);
        }
        const bool keepAlive = in.keep_alive();

        HttpResponse out;
        std::optional<HttpResponse> kept;
        if (auto probe = LoopProbe(req)) {
            out = std::move(*probe);
        } else if (!table.Crowded() && (kept = KeptAnswer(req))) {
            // A read from what the instance holds costs less than the two
            // thread hand-offs of a trip to a worker and back.
            out = std::move(*kept);
        } else {
            // The request runs on a worker; this coroutine waits without holding a thread.
            stream.expires_never();
            try {
                // While answers pile up for slow readers no new one is made
                // (the worker looks just before it starts, and the request
                // waits here, holding no thread): the memory bound holds, and
                // fast readers' answers drain in moments.
                std::optional<HttpResponse> made;
                asio::steady_timer room(stream.get_executor());
                while (!made && !stopped) {
                    if (!table.Crowded())
                        made = co_await asio::co_spawn(
                            pool,
                            [this, &req]() -> asio::awaitable<std::optional<HttpResponse>> {
                                if (table.Crowded()) co_return std::nullopt;
                                co_return service.Handle(req);
                            },
                            asio::use_awaitable);
                    if (made) break;
                    room.expires_after(std::chrono::milliseconds(5));
                    co_await room.async_wait(asio::redirect_error(asio::use_awaitable, ec));
                }
                if (!made) break;
                out = std::move(*made);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "pillfall-cloud: request failed: %s\n", e.what());
                out.status = 500;
                out.body = ErrorBody("Internal error");
            }
        }

        http::response<http::string_body> res{static_cast<http::status>(out.status), version};
        res.set(http::field::content_type, out.contentType);
        for (const auto& [name, value] : out.headers) res.set(name, value);
        res.body() = std::move(out.body);
        res.keep_alive(keepAlive && !stopped);
        res.prepare_payload();
        if (options.metrics)
            options.metrics->Record(RequestMetrics::RouteOf(req.method, req.target), out.status,
                                    std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - started).count());
        if (options.accessLog) {
            auto path = req.target.substr(0, req.target.find('?'));
            std::fprintf(stderr, "%s %s %d\n", req.method.c_str(), path.c_str(), out.status);
        }
        if (!co_await Answer(stream, id, *handle, res) || !res.keep_alive()) break;
    }
    error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

HttpServer::HttpServer(CloudService& service, ServerOptions options)
    : impl_(std::make_unique<Impl>(service, options)) {
#if defined(__GLIBC__)
    // Answer texts are made on a worker and freed on the loop once written;
    // the worker's heap would keep each one's pages for good. Blocks this
    // big come straight from the system and go straight back (the default
    // threshold climbs to 32 MiB after the first big block is freed).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

HttpServer::~HttpServer() {
    Stop();
    if (impl_->prober.joinable()) impl_->prober.join();
    // Requests still on a worker finish before the service they use can go.
    impl_->pool.join();
}

int HttpServer::Bind(const std::string& host, int port) {
    auto& s = *impl_;
    error_code ec;
    tcp::resolver resolver(s.loop);
    auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::passive, ec);
    if (ec) return -1;
    for (const auto& entry : found) {
        tcp::acceptor& a = s.acceptor;
        a.open(entry.endpoint().protocol(), ec);
        if (ec) continue;
        a.set_option(tcp::acceptor::reuse_address(true), ec);
        a.bind(entry.endpoint(), ec);
        if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) {
            error_code ignored;
            a.close(ignored);
            continue;
        }
        s.bound = true;
        return a.local_endpoint().port();
    }
    return -1;
}

bool HttpServer::Run() {
    auto& s = *impl_;
    if (!s.bound || s.stopped) return false;
    // Known before the first connection is taken, so a fresh instance is
    // ready (or not) from its first answer.
    s.ProbeOnce();
    if (!s.prober.joinable()) s.prober = std::thread([&s] { s.ProbeLoop(); });
    asio::co_spawn(s.loop, s.AcceptLoop(), asio::detached);
    std::vector<std::thread> extra;
    for (size_t i = 1; i < s.options.loopThreads; ++i) extra.emplace_back([&s] { s.loop.run(); });
    s.loop.run();
    for (auto& t : extra) t.join();
    return true;
}

void HttpServer::Stop() {
    auto& s = *impl_;
    {
        std::lock_guard lock(s.probeMutex);
        s.stopped = true;
    }
    s.probeWake.notify_all();
    s.loop.stop();
}

size_t HttpServer::OpenConnections() const { return impl_->table.Open(); }

size_t HttpServer::IdleConnections() const { return impl_->table.IdleCount(); }

size_t HttpServer::QueuedBytes() const { return impl_->table.Queued(); }

}  // namespace cloud
