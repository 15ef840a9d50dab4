// pf_test_pgcluster start|stop DIR: the CTest fixture around the PostgreSQL
// tests. A missing PostgreSQL is not a failure here; the tests report it.
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/PgCluster.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pf_test_pgcluster start|stop DIR\n");
        return 2;
    }
    std::string cmd = argv[1];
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
    std::string error;
    auto url = cloudtest::PgCluster::Start(argv[2], error);
    if (!url) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("test cluster at %s\n", url->c_str());
    return 0;
}
