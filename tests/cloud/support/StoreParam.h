#pragma once
// Runs a suite against both stores: a fresh SQLite file and a fresh database
// on the loopback PostgreSQL test cluster.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "support/PgCluster.h"
#include "support/TestServer.h"

namespace cloudtest {

class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (auto& c : name)
            if (c == '/') c = '_';
        folder_ = std::filesystem::temp_directory_path() / ("pf-cloud-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        spec_ = NewStoreSpec();
    }
    void TearDown() override {
        servers_.clear();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // A store of this test's kind; empty (and the test skipped) when PostgreSQL is absent.
    std::string NewStoreSpec() {
        if (GetParam() == "sqlite") return "sqlite:" + (folder_ / "cloud.sqlite").string();
        std::string why;
        auto url = FreshPostgresDatabase(why);
        if (!url) {
            skipped_ = why;
            return "";
        }
        return *url;
    }

    // A service instance on this test's store (several share it).
    TestServer& Server(cloud::CloudOptions options = TestServer::Cheap(),
                       cloud::ServerOptions serverOptions = TestServer::Small()) {
        servers_.push_back(
            std::make_unique<TestServer>(spec_, folder_ / std::to_string(servers_.size()), options, serverOptions));
        return *servers_.back();
    }

    bool Skipped() const { return !skipped_.empty(); }

    std::filesystem::path folder_;
    std::string spec_;
    std::string skipped_;
    std::vector<std::unique_ptr<TestServer>> servers_;
};

#define PF_SKIP_WITHOUT_STORE() \
    if (Skipped()) GTEST_SKIP() << skipped_

inline std::string StoreName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

#define PF_STORE_SUITE(suite) \
    INSTANTIATE_TEST_SUITE_P(Stores, suite, ::testing::Values("sqlite", "postgres"), ::cloudtest::StoreName)

}  // namespace cloudtest
