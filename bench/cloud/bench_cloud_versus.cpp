// Online versus at load: N matches at once on one pillfall-cloud instance
// (its own process, with its referee processes, so their CPU is theirs
// alone), played by load clients inside this process. Each client is the
// game's own side of a match (its field and the opponent's replay) fed by a
// recorded input stream instead of the built-in player, stepped at 60 frames
// a second by a few driver threads, over a real match socket each.
//
// Prints the forwarding delay (a side's input message sent until the
// opponent has it: service, referee queue and both sockets) at p50/p99/max,
// the service's CPU (its process and its referees) per match, and the frame
// rate the clients kept, with the cores and load average it ran under.
//
//   bench_cloud_versus [--matches 1000] [--seconds 30] [--referees 4] [--drivers 8]
//                      [--server build/app/pillfall-cloud/pillfall-cloud]
#include <signal.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "BenchServer.h"
#include "BenchSockets.h"
#include "Scenes/GameResources.h"
#include "platform/services/client/MatchSocket.h"
#include "runner/InputScript.h"
#include "runner/OnlinePlay.h"
#include "wire/VersusFields.h"
#include "wire/VersusParser.h"
#include "wire/VersusStream.h"

namespace {

namespace wv = wire::versus;
using SteadyClock = std::chrono::steady_clock;

int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// utime + stime of a process, in seconds; 0 once it is gone.
double CpuSeconds(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t close = s.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(s.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The service's process and its children (the referees).
std::vector<pid_t> Family(pid_t server) {
    std::vector<pid_t> pids{server};
    const std::string tasks = "/proc/" + std::to_string(server) + "/task";
    std::error_code ec;
    for (const auto& t : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream f(t.path() / "children");
        pid_t child;
        while (f >> child) pids.push_back(child);
    }
    return pids;
}

double FamilyCpu(const std::vector<pid_t>& pids) {
    double sum = 0;
    for (pid_t p : pids) sum += CpuSeconds(p);
    return sum;
}

// One side of a match: the game's side (as the game plays it), its socket,
// and when each of its input messages went out, for the opponent to look up.
struct Client {
    std::string token;
    std::unique_ptr<services::MatchSocket> socket;
    wv::VersusStream in{wv::From::Service};
    int64_t sent = 0;
    std::unique_ptr<runner::OnlinePlay> play;
    std::string match;
    int side = -1;
    bool done = false;
    int64_t frames = 0;
    std::mutex sentMutex;
    std::unordered_map<int64_t, SteadyClock::time_point> sentAt;  // round << 32 | frame
    std::atomic<Client*> opponent{nullptr};  // set by whichever side starts second
    std::vector<double> delaysMs;

    void Send(wv::Message m) {
        m.number = ++sent;
        if (m.kind == wv::Kind::Input) {
            std::lock_guard<std::mutex> lock(sentMutex);
            sentAt[(static_cast<int64_t>(m.round) << 32) | m.frame] = SteadyClock::now();
        }
        socket->Send(wv::Text(m, wv::From::Game));
    }
};

struct Shared {
    // One set per driver thread: the fields of one thread share theirs, but
    // the engine's resources are not to be shared between threads.
    std::vector<std::shared_ptr<const Scenes::GameResources>> resources;
    runner::InputScript script;
    std::mutex registryMutex;
    std::map<std::string, std::array<Client*, 2>> registry;
    std::atomic<bool> measuring{false};
    std::atomic<int> errors{0};
    std::atomic<int> finished{0};
};

void Pair(Shared& shared, Client& c) {
    std::lock_guard<std::mutex> lock(shared.registryMutex);
    auto& both = shared.registry[c.match];
    both[static_cast<size_t>(c.side)] = &c;
    Client* other = both[static_cast<size_t>(1 - c.side)];
    if (other) {
        other->opponent = &c;
        c.opponent = other;
    }
}

void Drain(Shared& shared, Client& c, size_t driver) {
    for (const std::string& text : c.socket->Take()) {
        wv::Message m;
        wv::Verdict v = wv::Parse(text, wv::From::Service, m);
        if (v.ok()) v = c.in.Accept(m);
        if (!v.ok() || m.kind == wv::Kind::Error) {
            ++shared.errors;
            c.done = true;
            return;
        }
        if (m.kind == wv::Kind::Start) {
            c.match = m.text;
            c.side = m.side;
            runner::OnlinePlayOptions po;
            po.seed = m.seed;
            po.level = m.level;
            po.speed = m.speed;
            po.sixColours = m.six;
            po.side = m.side;
            po.autoplay = false;
            const runner::InputScript* script = &shared.script;
            po.keysAt = [script](int, int64_t frame) { return script->ActionsAt(frame); };
            c.play = std::make_unique<runner::OnlinePlay>(po, shared.resources[driver]);
            Pair(shared, c);
            continue;
        }
        Client* const opponent = c.opponent.load();
        if (m.kind == wv::Kind::Input && opponent && shared.measuring) {
            const auto now = SteadyClock::now();
            Client& o = *opponent;
            std::lock_guard<std::mutex> lock(o.sentMutex);
            auto it = o.sentAt.find((static_cast<int64_t>(m.round) << 32) | m.frame);
            if (it != o.sentAt.end()) {
                c.delaysMs.push_back(std::chrono::duration<double, std::milli>(now - it->second).count());
                o.sentAt.erase(it);
            }
        }
        if (c.play) c.play->Receive(m);
        if (m.kind == wv::Kind::Result) {
            ++shared.finished;
            c.done = true;
            return;
        }
    }
    if (!c.socket->closed().empty()) {
        ++shared.errors;
        c.done = true;
    }
}

// The recorded stream: the built-in player's keys over a minute of one
// field, played once here with no opponent.
runner::InputScript Record(const std::shared_ptr<const Scenes::GameResources>& resources, int level, int speed) {
    runner::OnlinePlayOptions po;
    po.seed = 12345;
    po.level = level;
    po.speed = speed;
    runner::OnlinePlay play(po, resources);
    std::vector<std::pair<int64_t, uint8_t>> changes;
    for (int i = 0; i < 3600 && !play.waiting(); ++i)
        for (const wv::Message& m : play.Step())
            if (m.kind == wv::Kind::Input) changes.emplace_back(m.frame, static_cast<uint8_t>(m.keys));
    runner::InputScript script;
    script.SetChanges(changes);
    return script;
}

}  // namespace

int main(int argc, char** argv) {
    bench::RaiseDescriptorLimit();
    const int matches = std::stoi(bench::ArgOr(argc, argv, "matches", "1000"));
    const double seconds = std::stod(bench::ArgOr(argc, argv, "seconds", "30"));
    const std::string referees = bench::ArgOr(argc, argv, "referees", "4");
    const int drivers = std::stoi(bench::ArgOr(argc, argv, "drivers", "8"));
    const std::string program = bench::ArgOr(argc, argv, "server", "build/app/pillfall-cloud/pillfall-cloud");
    const int level = 4, speed = 2;  // the service's defaults

    const std::string folder = "/tmp/pf-bench-versus-" + std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const int port = FreePort();
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    const std::string store = "sqlite:" + folder + "/cloud.sqlite";
    const std::string outbox = folder + "/outbox";
    const pid_t server = ::fork();
    if (server == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the bench
        // Cheap hashes: this measures matches, not Argon2id.
        ::execl(program.c_str(), program.c_str(), "serve", "--listen", listen.c_str(), "--store", store.c_str(),
                "--outbox", outbox.c_str(), "--argon2-ops", "1", "--argon2-mem-kib", "8", "--sign-ups-per-client",
                "1000000", "--max-connections-per-address", "100000", "--max-connections-per-prefix", "0",
                "--versus-referees", referees.c_str(), "--verifiers", "0", static_cast<char*>(nullptr));
        std::perror("exec pillfall-cloud");
        ::_exit(127);
    }
    struct Reap {
        pid_t pid;
        std::string folder;
        ~Reap() {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
            std::filesystem::remove_all(folder);
        }
    } reap{server, folder};
    {
        auto c = bench::Connect(port);
        bool up = false;
        for (int i = 0; i < 200 && !up; ++i) {
            auto r = c->Get("/v1/scoreboard");
            up = static_cast<bool>(r);
            if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!up) {
            std::fprintf(stderr, "the service did not come up on %s\n", listen.c_str());
            return 1;
        }
    }

    Shared shared;
    for (int d = 0; d < drivers; ++d) shared.resources.push_back(Scenes::LoadResources(Scenes::ResourceOptions::Verifier()));
    shared.script = Record(shared.resources[0], level, speed);

    std::vector<std::unique_ptr<Client>> clients(static_cast<size_t>(2 * matches));
    {
        std::vector<std::thread> signers;
        const int signerCount = 16;
        for (int t = 0; t < signerCount; ++t)
            signers.emplace_back([&, t] {
                auto c = bench::Connect(port);
                for (size_t i = static_cast<size_t>(t); i < clients.size(); i += signerCount) {
                    clients[i] = std::make_unique<Client>();
                    clients[i]->token = bench::SignUp(*c, "v" + std::to_string(i) + "@bench.invalid").idToken;
                }
            });
        for (auto& s : signers) s.join();
    }
    std::fprintf(stderr, "%zu players signed up\n", clients.size());
    const std::string url = "ws://" + listen + wv::kPath;
    for (auto& c : clients) {
        std::string error;
        c->socket = services::MatchSocket::Open(url, error);
        if (!c->socket) {
            std::fprintf(stderr, "socket: %s\n", error.c_str());
            return 1;
        }
        wv::Message hello;
        hello.kind = wv::Kind::Hello;
        hello.text = c->token;
        c->Send(hello);
        wv::Message queue;
        queue.kind = wv::Kind::Queue;
        c->Send(queue);
    }

    // Every client at 60 frames a second: a driver steps its share each
    // frame, and between frames looks at their sockets every millisecond, so
    // a delay is measured to the millisecond, not to the frame.
    std::atomic<bool> running{true};
    std::vector<std::thread> threads;
    for (int d = 0; d < drivers; ++d)
        threads.emplace_back([&, d] {
            const auto frame = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(1.0 / 60));
            auto next = SteadyClock::now();
            while (running) {
                const bool step = SteadyClock::now() >= next;
                for (size_t i = static_cast<size_t>(d); i < clients.size(); i += static_cast<size_t>(drivers)) {
                    Client& c = *clients[i];
                    if (c.done) continue;
                    Drain(shared, c, static_cast<size_t>(d));
                    if (!step || c.done || !c.play) continue;
                    for (const wv::Message& m : c.play->Step()) c.Send(m);
                    ++c.frames;
                }
                if (step) {
                    next += frame;
                    if (next < SteadyClock::now() - std::chrono::milliseconds(250)) next = SteadyClock::now();
                }
                std::this_thread::sleep_until(std::min(next, SteadyClock::now() + std::chrono::milliseconds(1)));
            }
        });

    // All paired and playing, then the window.
    const auto began = SteadyClock::now();
    while (true) {
        size_t playing = 0;
        for (auto& c : clients) playing += c->play ? 1 : 0;
        if (playing == clients.size() || bench::MsSince(began) > 30000) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    {
        size_t playing = 0;
        for (auto& c : clients) playing += c->play ? 1 : 0;
        std::fprintf(stderr, "%zu sides playing after %.1f s\n", playing, bench::MsSince(began) / 1000);
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));  // past the start of every match
    const std::vector<pid_t> family = Family(server);
    int64_t framesBefore = 0;
    for (auto& c : clients) framesBefore += c->frames;
    const double cpuBefore = FamilyCpu(family);
    const double serverBefore = CpuSeconds(server);
    const auto windowStart = SteadyClock::now();
    shared.measuring = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    shared.measuring = false;
    const double window = bench::MsSince(windowStart) / 1000;
    const double cpu = FamilyCpu(family) - cpuBefore;
    const double serverCpu = CpuSeconds(server) - serverBefore;
    int64_t framesAfter = 0;
    size_t live = 0;
    for (auto& c : clients) {
        framesAfter += c->frames;
        live += c->done ? 0 : 1;
    }
    running = false;
    for (auto& t : threads) t.join();

    std::vector<double> delays;
    for (auto& c : clients) delays.insert(delays.end(), c->delaysMs.begin(), c->delaysMs.end());
    std::string load;
    {
        std::ifstream f("/proc/loadavg");
        std::getline(f, load);
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    std::printf("matches %d (%zu sides still playing at the end, %d finished, %d errors), %zu referee processes, "
                "%.0f s window\n",
                matches, live, shared.finished.load(), shared.errors.load(), family.size() - 1, window);
    std::printf("forwarding delay (input sent -> opponent has it): p50 %.2f ms, p99 %.2f ms, max %.2f ms over %zu "
                "messages\n",
                bench::Percentile(delays, 0.5), bench::Percentile(delays, 0.99), bench::Percentile(delays, 1.0),
                delays.size());
    std::printf("service CPU: %.2f cores in all (%.2f the service, %.2f its referees), %.2f ms of CPU per match-second\n",
                cpu / window, serverCpu / window, (cpu - serverCpu) / window, 1000 * cpu / window / matches);
    std::printf("clients kept %.1f frames a second per side\n",
                static_cast<double>(framesAfter - framesBefore) / window / static_cast<double>(clients.size()));
    std::printf("conditions: %d cores available to this process, load average %s\n", CPU_COUNT(&set), load.c_str());
    for (auto& c : clients) c->socket->Close();
    return 0;
}
