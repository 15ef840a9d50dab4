// pf_test_pgcluster start|stop|restart DIR, or replica PRIMARY_DIR DIR: the
// CTest fixture around the PostgreSQL tests, and the fleet test's hands on
// its own clusters. A missing PostgreSQL is not a failure of start; the tests
// report it.
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/PgCluster.h"

int main(int argc, char** argv) {
    std::string cmd = argc > 1 ? argv[1] : "";
    if (argc != (cmd == "replica" ? 4 : 3)) {
        std::fprintf(stderr, "usage: pf_test_pgcluster start|stop|restart DIR | replica PRIMARY_DIR DIR\n");
        return 2;
    }
    std::string error;
    if (cmd == "restart") {
        if (cloudtest::PgCluster::Restart(argv[2], error)) return 0;
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (cmd == "replica") {
        auto url = cloudtest::PgCluster::StartReplica(argv[2], argv[3], error);
        if (!url) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::printf("replica at %s\n", url->c_str());
        return 0;
    }
    if (cmd == "stop") {
        cloudtest::PgCluster::Stop(argv[2]);
        std::error_code ec;
        std::filesystem::remove_all(argv[2], ec);
        return 0;
    }
    if (!cloudtest::PgCluster::BinDir()) {
        std::printf("PostgreSQL is not installed; the PostgreSQL tests will skip\n");
        return 0;
    }
    auto url = cloudtest::PgCluster::Start(argv[2], error);
    if (!url) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("test cluster at %s\n", url->c_str());
    return 0;
}
