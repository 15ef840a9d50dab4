// The server's memory, kernel socket buffers included, while clients that do
// not read pile answers up: --slow clients each ask for their own 1 MB record
// and then read it at 10 KiB/s (a 4 KiB receive buffer, asking again when
// done, reconnecting a second after being cut), while --fast clients read
// their 1 MB records without a pause, over --users records with the
// scoreboard index loaded. Prints the resident set and the kernel memory of
// the server's sockets (read and write queues as `ss -tm` reports them) at
// rest and at their peak, and how the fast readers fared.
//   bench_cloud_slow_readers [--users 1000000] [--slow 200] [--fast 64] [--seconds 20]
//                            [--send-buffer-kib 64] [--max-queued-mib 32]   (0 and 0: the kernel's own buffers, no cap)
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <random>

#include "BenchServer.h"
#include "cloud/sql/Transaction.h"

namespace {

using Steady = std::chrono::steady_clock;

// Kernel memory of the sockets the server holds on `port`, in KiB.
long ServerSocketsKiB(int port) {
    // Every state: a socket closed with bytes still queued lingers on in the kernel.
    const std::string command = "ss -tmnH '( sport = :" + std::to_string(port) + " )' 2>/dev/null";
    // Both ends of each connection are on this machine. The filter matches the source port, so it
    // picks the server's ends; the clients' ends have the port as their destination and stay out
    // of the sum.
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return -1;
    long bytes = 0;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        const char* at = std::strstr(line, "skmem:(");
        if (!at) continue;
        // rb and tb are the buffers' limits, not memory in use, so they are parsed only to reach
        // the fields after them. For example, r0, f4096 and w61440 add 65536 bytes, which is 64
        // KiB. A line counts only if all six numbers parse.
        long r = 0, rb = 0, t = 0, tb = 0, f = 0, w = 0;
        if (std::sscanf(at, "skmem:(r%ld,rb%ld,t%ld,tb%ld,f%ld,w%ld", &r, &rb, &t, &tb, &f, &w) == 6) bytes += r + f + w;
    }
    ::pclose(p);
    return bytes / 1024;
}

// From 127.0.2.x, so that no address passes its connection cap.
int OpenSlow(int port, size_t i) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    // Must be set before connect, because the receive window offered to the server is settled
    // during the handshake. A small buffer here leaves the rest of the answer on the server's
    // side.
    int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, ("127.0.2." + std::to_string(1 + i % 8)).c_str(), &from.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // The socket is still blocking here, so connect returns only when the connection stands or has
    // failed; non-blocking mode is set afterwards, for the reads.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    return fd;
}

}  // namespace

int main(int argc, char** argv) {
    // The server runs in this process, so each connection takes two descriptors, one per end: the
    // default 200 + 64 readers need 528 besides the files. The soft limit is raised to the hard
    // one.
    rlimit lim{};
    getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
    const int users = std::stoi(bench::ArgOr(argc, argv, "users", "1000000"));
    const int slow = std::stoi(bench::ArgOr(argc, argv, "slow", "200"));
    const int fast = std::stoi(bench::ArgOr(argc, argv, "fast", "64"));
    const double seconds = std::stod(bench::ArgOr(argc, argv, "seconds", "20"));
    const size_t threads = std::stoul(bench::ArgOr(argc, argv, "threads", "32"));
    cloud::ServerOptions serverOptions;
    serverOptions.sendBufferBytes = std::stoul(bench::ArgOr(argc, argv, "send-buffer-kib", "64")) * 1024;
    serverOptions.maxQueuedBytes = std::stoul(bench::ArgOr(argc, argv, "max-queued-mib", "32")) * 1024 * 1024;

    const std::string store = "sqlite:/tmp/pf-bench-slow-readers.sqlite";
    bench::RemoveSqliteFiles(store);
    cloud::CloudOptions options;
    // Minimal hashing cost, as every reader signs up below and password hashing is not what is
    // measured.
    options.argon2OpsLimit = 1;
    options.argon2MemLimitBytes = 8 * 1024;
    bench::BenchServer server(store, options, threads, 0, serverOptions);
    const int port = server.port();

    std::vector<bench::Account> accounts;
    {
        auto c = bench::Connect(port);
        // The order matters later: accounts 0 to slow - 1 belong to the slow readers, and the fast
        // reader i uses account slow + i.
        for (int i = 0; i < slow + fast; ++i)
            accounts.push_back(bench::SignUp(*c, "r" + std::to_string(i) + "@bench.invalid"));
    }
    {
        auto conn = server.service().database().Acquire();
        cloud::Transaction tx(*conn, cloud::TxKind::Write);
        // The players and the readers' records go in as one transaction, committed before the
        // scoreboard query below loads the index.
        bench::InsertPlayers(*conn, users, false);
        // Each reader's own record: two values of 500,000 bytes, 1 MB, just under the quota.
        const std::string half = "\"" + std::string(500'000, 'v') + "\"";
        for (const auto& a : accounts)
            for (const char* key : {"/big/a", "/big/b"}) conn->Exec("INSERT INTO nodes(path, value) VALUES (?, ?)", {"users/" + a.uid + key, half});
        conn->Exec("INSERT INTO sb_log(uid) VALUES (NULL)");
        tx.Commit();
    }
    {
        auto c = bench::Connect(port);
        httplib::Headers h{{"Authorization", "Bearer " + accounts[0].idToken}};
        auto r = c->Get("/v1/scoreboard?orderBy=%22HighScore%22&top=10", h);  // loads the index
        if (!r || r->status != 200) return 1;
    }
    // Taken after the index is loaded, so that growth over these two figures comes from the run
    // and not from the setup.
    const long rssBase = bench::StatusKiB("VmRSS:");
    const long kernelBase = ServerSocketsKiB(port);
    std::printf("%d users, index loaded: RSS %.0f MiB, server sockets %ld KiB; send buffer %zu KiB, queue cap %zu MiB\n",
                users, static_cast<double>(rssBase) / 1024, kernelBase, serverOptions.sendBufferBytes / 1024,
                serverOptions.maxQueuedBytes / (1024 * 1024));

    std::atomic<bool> stop{false};
    std::atomic<long> slowCuts{0}, slowDone{0}, fastReads{0}, fastFailures{0};
    // Each fast reader keeps its own timings and appends them once, under fastMutex, when it ends;
    // main reads the vector only after joining them all.
    std::vector<double> fastMs;
    std::mutex fastMutex;
    // One thread plays every slow reader.
    std::thread slowOnes([&] {
        struct Reader {
            // -1 means not connected; the reader then waits until the reconnect time. got counts
            // the bytes of the current answer, its headers included.
            int fd = -1;
            size_t got = 0;
            Steady::time_point reconnect;
            std::string ask;
        };
        std::vector<Reader> readers(static_cast<size_t>(slow));
        for (size_t i = 0; i < readers.size(); ++i) {
            const auto& a = accounts[i];
            // A raw request over a plain socket, so that this loop alone sets the reading pace.
            // HTTP/1.1 keeps the connection open by default, so the same text can be sent again on
            // it.
            readers[i].ask = "GET /v1/db/users/" + a.uid + " HTTP/1.1\r\nHost: bench\r\nAuthorization: Bearer " +
                             a.idToken + "\r\n\r\n";
            readers[i].reconnect = Steady::now();
        }
        char buf[1024];
        while (!stop) {
            const auto now = Steady::now();
            for (size_t i = 0; i < readers.size(); ++i) {
                auto& r = readers[i];
                if (r.fd < 0) {
                    if (now < r.reconnect) continue;
                    // If this fails, fd stays -1 and reconnect is already past, so the next pass
                    // tries again.
                    r.fd = OpenSlow(port, i);
                    r.got = 0;
                    // MSG_NOSIGNAL turns a write to a closed connection into an error; without it
                    // SIGPIPE would end the whole process, server included.
                    if (r.fd >= 0) ::send(r.fd, r.ask.data(), r.ask.size(), MSG_NOSIGNAL);
                    continue;
                }
                // One read of at most 1 KiB per pass, with ten passes a second, gives the 10
                // KiB/s. At that pace 1,000,000 bytes take 977 reads, about 98 seconds.
                ssize_t n = ::recv(r.fd, buf, sizeof buf, 0);
                // 0 means the server closed the connection, and -1 with EAGAIN only that nothing
                // has arrived yet, which leaves the reader as it is. Other errors count as a cut.
                if (n > 0) {
                    r.got += static_cast<size_t>(n);
                    if (r.got >= 1'000'000) {  // about the whole answer: ask again
                        ++slowDone;
                        r.got = 0;
                        ::send(r.fd, r.ask.data(), r.ask.size(), MSG_NOSIGNAL);
                    }
                } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                    ::close(r.fd);
                    r.fd = -1;
                    r.reconnect = now + std::chrono::seconds(1);
                    ++slowCuts;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        for (auto& r : readers)
            if (r.fd >= 0) ::close(r.fd);
    });
    std::vector<std::thread> fastOnes;
    for (int i = 0; i < fast; ++i) {
        fastOnes.emplace_back([&, i] {
            auto c = bench::Connect(port);
            const auto& a = accounts[static_cast<size_t>(slow + i)];
            httplib::Headers h{{"Authorization", "Bearer " + a.idToken}};
            const std::string target = "/v1/db/users/" + a.uid;
            std::vector<double> mine;
            while (!stop) {
                const auto t = Steady::now();
                // The receiver drops the body as it arrives. Kept bodies would add up to 1 MB per
                // fast reader to the resident set, which the clients share with the server.
                auto r = c->Get(target, h, [](const char*, size_t) { return true; });
                mine.push_back(bench::MsSince(t));
                if (!r || r->status != 200) {
                    // The atomic increment gives each failure its own number, so at most three are
                    // printed across all threads.
                    if (++fastFailures <= 3)
                        std::fprintf(stderr, "fast read failed: %s\n",
                                     r ? std::to_string(r->status).c_str() : httplib::to_string(r.error()).c_str());
                }
                ++fastReads;
            }
            std::lock_guard lock(fastMutex);
            fastMs.insert(fastMs.end(), mine.begin(), mine.end());
        });
    }
    // sumPeak is tracked apart because the two peaks may fall at different moments: 300 + 10 MiB
    // and later 280 + 40 MiB give a joint peak of 320, not 340.
    long rssPeak = rssBase, kernelPeak = kernelBase, sumPeak = rssBase + kernelBase, queuedPeak = 0;
    const auto start = Steady::now();
    long kernelNow = kernelBase;
    for (int tick = 0; bench::MsSince(start) < seconds * 1000; ++tick) {
        const long rss = bench::StatusKiB("VmRSS:");
        // Runs ss about every half second, since each call starts a process; the ticks between
        // reuse the last figure.
        if (tick % 5 == 0) kernelNow = ServerSocketsKiB(port);
        rssPeak = std::max(rssPeak, rss);
        kernelPeak = std::max(kernelPeak, kernelNow);
        sumPeak = std::max(sumPeak, rss + kernelNow);
        queuedPeak = std::max(queuedPeak, static_cast<long>(server.http().QueuedBytes() / 1024));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    stop = true;
    // The threads use main's locals by reference, so they must be joined before the totals are
    // read. A fast reader sees stop only after its current request ends.
    slowOnes.join();
    for (auto& t : fastOnes) t.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::printf("%d slow readers (%ld cut, %ld read a whole answer), %d fast readers (%ld reads, %ld failed, p50 %.1f ms, "
                "p99 %.1f ms) for %.0f s:\n",
                slow, slowCuts.load(), slowDone.load(), fast, fastReads.load(), fastFailures.load(),
                bench::Percentile(fastMs, 0.5), bench::Percentile(fastMs, 0.99), seconds);
    // VmHWM is the kernel's own maximum since the process began, setup included, so it can exceed
    // the peak sampled every 100 ms.
    std::printf("  peak: RSS %.0f MiB (high-water mark %.0f MiB), server sockets %.0f MiB, the two together %.0f MiB; "
                "answer bytes queued at most %.1f MiB; RSS %.0f MiB after\n",
                static_cast<double>(rssPeak) / 1024, static_cast<double>(bench::StatusKiB("VmHWM:")) / 1024,
                static_cast<double>(kernelPeak) / 1024, static_cast<double>(sumPeak) / 1024,
                static_cast<double>(queuedPeak) / 1024, static_cast<double>(bench::StatusKiB("VmRSS:")) / 1024);
    return 0;
}
