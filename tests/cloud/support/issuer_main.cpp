// The test issuer as a program, for runs of the game and the service by hand
// and for the browser tests: prints its address, then serves until stopped.
//   pf_test_issuer [CLIENT_ID [CLIENT_SECRET]]
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "support/TestIssuer.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void Stop(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    cloudtest::TestIssuer issuer(
        [] {
            using namespace std::chrono;
            return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        },
        argc > 1 ? argv[1] : "pillfall-test", argc > 2 ? argv[2] : "");
    std::printf("%s\n", issuer.url().c_str());
    std::fflush(stdout);
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
