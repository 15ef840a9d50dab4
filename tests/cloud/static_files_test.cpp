// The browser game's files served beside the API: what is answered, what is
// refused, and the headers the page's threads depend on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "cloud/http/StaticFiles.h"

namespace fs = std::filesystem;

namespace {

class StaticFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pf-static-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        base_ = pattern;
        root_ = base_ / "web";
        fs::create_directories(root_ / "sub");
        Write(root_ / "pillfall.html", "<html>page</html>");
        Write(root_ / "pillfall.wasm", "plain wasm");
        Write(root_ / "pillfall.wasm.gz", "gzipped wasm");
        Write(root_ / "sub" / "a.js", "js");
        Write(root_ / ".hidden", "secret");
        Write(base_ / "outside.txt", "outside");
        fs::create_symlink(base_ / "outside.txt", root_ / "escape.txt");
    }
    void TearDown() override { fs::remove_all(base_); }

    static void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    static std::string Header(const cloud::HttpResponse& r, const std::string& name) {
        for (const auto& [key, value] : r.headers)
            if (key == name) return value;
        return {};
    }

    fs::path base_, root_;
};

TEST_F(StaticFilesTest, AnswersFilesOfTheFolderAndLeavesTheApiAlone) {
    const cloud::StaticFiles files(root_);
    const struct {
        const char* method;
        const char* target;
        int status;  // 0: not answered here (the API's)
        const char* body;
        const char* type;
    } cases[] = {
        {"GET", "/", 200, "<html>page</html>", "text/html; charset=utf-8"},
        {"GET", "/pillfall.html?v=2", 200, "<html>page</html>", "text/html; charset=utf-8"},
        {"GET", "/sub/a.js", 200, "js", "text/javascript; charset=utf-8"},
        {"GET", "/pillfall.wasm", 200, "plain wasm", "application/wasm"},
        {"GET", "/sub%2Fa.js", 200, "js", "text/javascript; charset=utf-8"},
        {"HEAD", "/pillfall.html", 200, "", "text/html; charset=utf-8"},
        {"GET", "/v1/health", 0, "", ""},
        {"POST", "/v1/token", 0, "", ""},
        {"GET", "/missing.js", 404, nullptr, nullptr},
        {"GET", "/sub", 404, nullptr, nullptr},
        {"GET", "/.hidden", 404, nullptr, nullptr},
        {"GET", "/../outside.txt", 404, nullptr, nullptr},
        {"GET", "/sub/%2e%2e/%2e%2e/outside.txt", 404, nullptr, nullptr},
        {"GET", "/escape.txt", 404, nullptr, nullptr},
        {"GET", "/bad%zzescape", 400, nullptr, nullptr},
        {"GET", "/nul%00.html", 400, nullptr, nullptr},
        {"POST", "/pillfall.html", 405, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.target);
        cloud::HttpRequest req;
        req.method = c.method;
        req.target = c.target;
        const auto answer = files.Serve(req);
        if (c.status == 0) {
            EXPECT_FALSE(answer.has_value());
            continue;
        }
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, c.status);
        if (c.body) {
            EXPECT_EQ(answer->body, c.body);
        }
        if (c.type) {
            EXPECT_EQ(answer->contentType, c.type);
        }
    }
}

TEST_F(StaticFilesTest, GzipTwinOnlyForClientsThatAcceptIt) {
    const cloud::StaticFiles files(root_);
    cloud::HttpRequest req{"GET", "/pillfall.wasm", "", "", "", "gzip, deflate, br"};
    auto zipped = files.Serve(req);
    ASSERT_TRUE(zipped);
    EXPECT_EQ(zipped->body, "gzipped wasm");
    EXPECT_EQ(Header(*zipped, "Content-Encoding"), "gzip");
    EXPECT_EQ(zipped->contentType, "application/wasm") << "the type is the file's, not the twin's";

    req.acceptEncoding = "";
    auto plain = files.Serve(req);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->body, "plain wasm");
    EXPECT_EQ(Header(*plain, "Content-Encoding"), "");
}

TEST_F(StaticFilesTest, PageIsCrossOriginIsolatedAndRevalidated) {
    const cloud::StaticFiles files(root_);
    const auto page = files.Serve({"GET", "/", "", "", "", ""});
    ASSERT_TRUE(page);
    EXPECT_EQ(Header(*page, "Cross-Origin-Opener-Policy"), "same-origin");
    EXPECT_EQ(Header(*page, "Cross-Origin-Embedder-Policy"), "require-corp");
    EXPECT_EQ(Header(*page, "Cache-Control"), "no-cache");
}

TEST_F(StaticFilesTest, MissingFolderIsOneClearError) {
    try {
        cloud::StaticFiles files(base_ / "nope");
        FAIL() << "a missing folder must not be served";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("is not a folder"), std::string::npos);
    }
}

}  // namespace
