/*
 * Runs a WebSocket client on its own thread and hands messages across to the caller's thread. The
 * thread resolves, connects and shakes hands with blocking calls, then serves asynchronous reads
 * and writes until none are left. Outgoing text is posted to the strand and needs no lock, while
 * incoming text and the connection's state are shared under mutex_. A failure on either side ends
 * up in closed_, which the caller finds by asking.
 */
#include "platform/services/client/MatchSocket.h"

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <mutex>
#include <thread>

namespace services {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

class BeastMatchSocket final : public MatchSocket {
public:
    BeastMatchSocket(std::string host, std::string port, std::string path)
        : host_(std::move(host)), port_(std::move(port)), path_(std::move(path)), ws_(asio::make_strand(io_)) {
        // Started in the constructor's body, when all members exist, including those declared
        // after thread_.
        thread_ = std::thread([this] { Run(); });
    }
    ~BeastMatchSocket() override {
        Close();
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        // Closing the TCP socket makes pending reads and writes fail. Their handlers then start
        // nothing new, io_.run() returns and the join can finish. The join must come before the
        // members go, since the handlers use `this`.
        asio::post(ws_.get_executor(), [this] {
            error_code ec;
            beast::get_lowest_layer(ws_).socket().close(ec);
        });
        if (thread_.joinable()) thread_.join();
    }

    void Send(std::string text) override {
        // Posted work runs only once Run reaches io_.run(), so text sent while still connecting
        // waits and goes out after the handshake.
        asio::post(ws_.get_executor(), [this, text = std::move(text)]() mutable {
            outbox_.push_back(std::move(text));
            Write();
        });
    }
    std::vector<std::string> Take() override {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out(std::make_move_iterator(inbox_.begin()), std::make_move_iterator(inbox_.end()));
        inbox_.clear();
        return out;
    }
    bool open() const override {
        std::lock_guard lock(mutex_);
        // open_ stays true after the connection ends, so closed_ has to be checked as well.
        return open_ && closed_.empty();
    }
    std::string closed() const override {
        std::lock_guard lock(mutex_);
        return closed_;
    }
    // Text already queued still goes first: Write sends the close frame only when outbox_ is
    // empty.
    void Close() override {
        asio::post(ws_.get_executor(), [this] {
            closing_ = true;
            Write();
        });
    }

private:
    void Run() {
        tcp::resolver resolver(io_);
        error_code ec;
        auto found = resolver.resolve(host_, port_, ec);
        if (!ec) asio::connect(beast::get_lowest_layer(ws_).socket(), found, ec);
        if (!ec) {
            beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ec);
            // Failing to turn off send delays is no reason to give up the connection, so that
            // error is dropped.
            ec = {};
            ws_.handshake(host_ + ":" + port_, path_, ec);
        }
        if (ec) {
            End("cannot connect to " + host_ + ":" + port_ + ": " + ec.message());
            return;
        }
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        Read();
        io_.run();
    }
    void Read() {
        // One read is outstanding at a time, and its handler starts the next. After an error none
        // is started, which lets io_.run() run out of work.
        ws_.async_read(buffer_, [this](error_code ec, size_t) {
            if (ec) {
                const websocket::close_reason& why = ws_.reason();
                End(ec == websocket::error::closed ? "closed by the service" + (why.reason.empty() ? std::string()
                                                                                                 : ": " + std::string(why.reason.data(), why.reason.size()))
                                                   : "connection lost: " + ec.message());
                return;
            }
            {
                std::lock_guard lock(mutex_);
                inbox_.push_back(beast::buffers_to_string(buffer_.data()));
            }
            // Without this the next message would be appended to the one just delivered.
            buffer_.consume(buffer_.size());
            Read();
        });
    }
    void Write() {
        // The stream allows one write at a time, so writing_ turns further calls away; the running
        // write's handler calls Write again for whatever has queued up meanwhile.
        if (writing_ || !ws_.is_open()) return;
        if (outbox_.empty()) {
            if (closing_ && !closeSent_) {
                closeSent_ = writing_ = true;
                ws_.async_close(websocket::close_code::normal, [this](error_code) { writing_ = false; });
            }
            return;
        }
        writing_ = true;
        // asio::buffer does not own its bytes, so the text is kept in current_ until the handler
        // has run.
        current_ = std::move(outbox_.front());
        outbox_.pop_front();
        ws_.text(true);
        ws_.async_write(asio::buffer(current_), [this](error_code ec, size_t) {
            writing_ = false;
            if (ec) {
                End("connection lost: " + ec.message());
                return;
            }
            Write();
        });
    }
    void End(std::string why) {
        std::lock_guard lock(mutex_);
        // The first reason stays, as a lost connection can fail both the read and the write.
        if (closed_.empty()) closed_ = std::move(why);
    }

    std::string host_, port_, path_;
    // Declared before ws_, which is built on it, and so destroyed after it.
    asio::io_context io_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buffer_;
    std::thread thread_;
    // On the socket's strand only.
    std::deque<std::string> outbox_;
    std::string current_;
    bool writing_ = false, closing_ = false, closeSent_ = false;
    // Shared with the game's thread.
    mutable std::mutex mutex_;
    std::vector<std::string> inbox_;
    bool open_ = false, stopping_ = false;
    std::string closed_;
};

}  // namespace

std::unique_ptr<MatchSocket> MatchSocket::Open(const std::string& url, std::string& error) {
    std::string rest;
    for (const char* scheme : {"ws://", "http://"}) {
        if (url.rfind(scheme, 0) == 0) rest = url.substr(std::string(scheme).size());
    }
    if (rest.empty()) {
        error = "not a ws:// or http:// address: " + url;
        return nullptr;
    }
    const size_t slash = rest.find('/');
    const std::string authority = rest.substr(0, slash);
    const std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
    const size_t colon = authority.rfind(':');
    std::string host = authority.substr(0, colon);
    const std::string port = colon == std::string::npos ? "80" : authority.substr(colon + 1);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty() || port.empty() || port.find_first_not_of("0123456789") != std::string::npos) {
        error = "not a host and port: " + authority;
        return nullptr;
    }
    return std::make_unique<BeastMatchSocket>(host, port, path);
}

}  // namespace services
