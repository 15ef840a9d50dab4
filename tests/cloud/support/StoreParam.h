#pragma once
// Runs a suite against both stores: a fresh SQLite file and a fresh database
// on the loopback PostgreSQL test cluster.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "support/PgCluster.h"
#include "support/TestServer.h"
#include "tests/support/TempFolder.h"

namespace cloudtest {

class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (auto& c : name)
            if (c == '/') c = '_';
        scratch_ = std::make_unique<testsupport::TempFolder>("cloud-" + name);
        folder_ = scratch_->path();
        spec_ = NewStoreSpec();
    }
    void TearDown() override {
        servers_.clear();
        scratch_.reset();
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

    std::unique_ptr<testsupport::TempFolder> scratch_;  // removed once the servers are gone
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
