// The browser game's files served beside the API: what is answered, what is
// refused, and the headers the page's threads depend on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "cloud/http/StaticFiles.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Serves a small web folder, built anew on disk for each test, through StaticFiles and checks the
// answers without a network. SetUp lays out a page, a program with its gzip twin, a script in a
// subfolder, and files that must stay unreachable. Each test then builds a StaticFiles on root_,
// passes requests to Serve and reads status, body and headers from the answer. Files have to be in
// place before the request that asks for them.
class StaticFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = scratch_.path();
        root_ = base_ / "web";
        fs::create_directories(root_ / "sub");
        Write(root_ / "pillfall.html", "<html>page</html>");
        // The twin's text differs from the plain file's and is not real gzip data, so a body shows
        // which of the two was sent.
        Write(root_ / "pillfall.wasm", "plain wasm");
        Write(root_ / "pillfall.wasm.gz", "gzipped wasm");
        Write(root_ / "sub" / "a.js", "js");
        Write(root_ / ".hidden", "secret");
        Write(base_ / "outside.txt", "outside");
        // The link's own path lies inside the folder while its target lies outside, so a check on
        // the path's text alone would let it through.
        fs::create_symlink(base_ / "outside.txt", root_ / "escape.txt");
    }

    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the next line runs. Writing to an existing name replaces its content.
    static void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    // Returns the first header whose name matches exactly, case included, or an empty string.
    // Comparing with "" therefore checks that a header was not sent.
    static std::string Header(const cloud::HttpResponse& r, const std::string& name) {
        for (const auto& [key, value] : r.headers)
            if (key == name) return value;
        return {};
    }

    testsupport::TempFolder scratch_{"static"};
    fs::path base_, root_;
};

TEST_F(StaticFilesTest, AnswersFilesOfTheFolderAndLeavesTheApiAlone) {
    const cloud::StaticFiles files(root_);
    // A null body or type is not compared, while an empty body is: the HEAD row expects the page's
    // type with no bytes. Escapes are decoded before the path is judged, so "%2F" reaches sub/a.js
    // and "%2e%2e" is refused just as ".." is. A malformed escape or a NUL gives 400.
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
        // An empty optional means the path is left to the API, which differs from a 404. POST to
        // /v1/token gets none, while POST to a file's path is answered here with 405.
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
    // The fields are set by position: method and target come first, Accept-Encoding is sixth and
    // If-None-Match seventh.
    cloud::HttpRequest req{"GET", "/pillfall.wasm", "", "", "", "gzip, deflate, br", ""};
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
    const auto page = files.Serve({"GET", "/", "", "", "", "", ""});
    ASSERT_TRUE(page);
    // Browsers give a page shared memory, which WebAssembly threads need, only when both of these
    // headers isolate it.
    EXPECT_EQ(Header(*page, "Cross-Origin-Opener-Policy"), "same-origin");
    EXPECT_EQ(Header(*page, "Cross-Origin-Embedder-Policy"), "require-corp");
    // "no-cache" lets the browser keep a copy but makes it ask before each use.
    EXPECT_EQ(Header(*page, "Cache-Control"), "no-cache");
}

// A year-long cache only where a new build can never reuse the name; the page
// and the service worker that name those files must always be asked again.
TEST_F(StaticFilesTest, LongCacheOnlyForNamesThatCarryAContentHash) {
    // 31536000 seconds is 365 days, and "immutable" tells the browser not to ask again even on a
    // reload.
    constexpr const char* kLong = "public, max-age=31536000, immutable";
    // A hash part stands between the stem and the extension, in lower-case hex. Names with 16 and
    // 32 digits get the long cache, while the 8 digits of a date and a run of 65 do not.
    const struct {
        const char* file;
        const char* policy;
    } cases[] = {
        {"pillfall.0123456789abcdef.wasm", kLong},
        {"pillfall.worker.0123456789abcdef.js", kLong},
        {"sub/pillfall.0123456789abcdef0123456789abcdef.data", kLong},
        {"pillfall.html", "no-cache"},
        {"sw.js", "no-cache"},
        {"pillfall.worker.js", "no-cache"},
        {"notes.20261230.txt", "no-cache"},                    // a date, not a hash
        {"pillfall.0123456789ABCDEF.wasm", "no-cache"},        // not how the build writes it
        {"pillfall.0123456789abcdeg.wasm", "no-cache"},        // not all hex
        {"0123456789abcdef0123.wasm", "no-cache"},             // the stem itself is no hash part
        {"pillfall.wasm.0123456789abcdef", "no-cache"},        // an extension of hex digits
        {"pillfall." "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0.js", "no-cache"},  // 65 digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // One of the names lies in a subfolder, and opening a file for writing does not create its
        // parent.
        fs::create_directories((root_ / c.file).parent_path());
        Write(root_ / c.file, "x");
        const cloud::StaticFiles files(root_);
        const auto answer = files.Serve({"GET", std::string("/") + c.file, "", "", "", "", ""});
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200);
        EXPECT_EQ(Header(*answer, "Cache-Control"), c.policy);
    }
    // The gzip twin answers for the hashed name with the same policy.
    Write(root_ / "pillfall.0123456789abcdef.wasm.gz", "zipped");
    const cloud::StaticFiles files(root_);
    const auto zipped = files.Serve({"GET", "/pillfall.0123456789abcdef.wasm", "", "", "", "gzip", ""});
    ASSERT_TRUE(zipped);
    EXPECT_EQ(zipped->body, "zipped");
    EXPECT_EQ(Header(*zipped, "Cache-Control"), kLong);
}

TEST_F(StaticFilesTest, GzipTwinIsNeverAFileOfItsOwn) {
    const cloud::StaticFiles files(root_);
    // The twin's own name gives 404 even to a client that accepts gzip; its bytes are reached only
    // through the plain name.
    for (const char* accept : {"", "gzip"}) {
        const auto twin = files.Serve({"GET", "/pillfall.wasm.gz", "", "", "", accept, ""});
        ASSERT_TRUE(twin);
        EXPECT_EQ(twin->status, 404) << "Accept-Encoding: " << accept;
    }
}

// A revalidation costs a header, not the file: each answer's tag is its
// bytes' hash, and a request naming it gets a bodiless 304.
TEST_F(StaticFilesTest, StrongTagsFromTheContentAndNotModifiedAnswers) {
    const cloud::StaticFiles files(root_);
    const auto page = files.Serve({"GET", "/", "", "", "", "", ""});
    ASSERT_TRUE(page);
    const std::string tag = Header(*page, "ETag");
    // The 34 characters are 32 of hash and the two quotes.
    ASSERT_EQ(tag.size(), 34u) << tag;
    EXPECT_EQ(tag.front(), '"') << "a strong tag, not W/";
    const auto plain = files.Serve({"GET", "/pillfall.wasm", "", "", "", "", ""});
    const auto zipped = files.Serve({"GET", "/pillfall.wasm", "", "", "", "gzip", ""});
    ASSERT_TRUE(plain && zipped);
    // Both answers share one URL, so with equal tags a copy kept in one encoding could be
    // confirmed as the other.
    EXPECT_NE(Header(*plain, "ETag"), Header(*zipped, "ETag")) << "the two encodings are different bytes";

    // The header may hold a list, a weak form of the tag or "*", and each of these matches. The
    // first 33 characters lack only the closing quote, which is enough to make the tag differ.
    const struct {
        std::string ifNoneMatch;
        int status;
    } cases[] = {
        {tag, 304},
        {"\"0123\", " + tag, 304},
        {"W/" + tag, 304},
        {"*", 304},
        {"\"0123\"", 200},
        {tag.substr(0, 33), 200},
        {"", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("If-None-Match: " + c.ifNoneMatch);
        cloud::HttpRequest req{"GET", "/pillfall.html", "", "", "", "", c.ifNoneMatch};
        const auto answer = files.Serve(req);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
        EXPECT_EQ(answer->body, c.status == 304 ? "" : "<html>page</html>");
        // A 304 repeats the tag and the cache policy, so the browser's kept copy stays under the
        // same rules.
        EXPECT_EQ(Header(*answer, "ETag"), tag);
        EXPECT_EQ(Header(*answer, "Cache-Control"), "no-cache");
    }
    // The page changes: the old tag no longer matches.
    Write(root_ / "pillfall.html", "<html>new page</html>");
    // The same StaticFiles object sees the rewritten page, so neither content nor tag may be fixed
    // when it is built.
    const auto changed = files.Serve({"GET", "/", "", "", "", "", tag});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);
    EXPECT_NE(Header(*changed, "ETag"), tag);
}

// The page may run only this origin's scripts (and its blob: copy of the
// program), may not be framed and sends no referrer; the other files need
// no policy of their own.
TEST_F(StaticFilesTest, PageCarriesItsContentPolicy) {
    const cloud::StaticFiles files(root_);
    const auto page = files.Serve({"GET", "/", "", "", "", "", ""});
    ASSERT_TRUE(page);
    const std::string csp = Header(*page, "Content-Security-Policy");
    for (const char* rule : {"default-src 'none'", "script-src 'self' blob: 'wasm-unsafe-eval'", "connect-src 'self'",
                             "frame-ancestors 'none'", "base-uri 'none'", "form-action 'none'"})
        EXPECT_NE(csp.find(rule), std::string::npos) << rule << " in " << csp;
    // The leading space ties each match to the start of a source. Without it, "*" would be found
    // anywhere in the policy; with it, " 'unsafe-eval'" does not match 'wasm-unsafe-eval', which
    // the page needs.
    for (const char* loose : {"'unsafe-eval'", "*", "http:", "https:", "data:"})
        EXPECT_EQ(csp.find(std::string(" ") + loose), std::string::npos) << loose << " in " << csp;
    EXPECT_EQ(Header(*page, "Referrer-Policy"), "no-referrer");
    // An empty list denies the camera to the page itself and to any frame in it.
    EXPECT_NE(Header(*page, "Permissions-Policy").find("camera=()"), std::string::npos);
    const auto wasm = files.Serve({"GET", "/pillfall.wasm", "", "", "", "", ""});
    ASSERT_TRUE(wasm);
    EXPECT_EQ(Header(*wasm, "Content-Security-Policy"), "");
}

// A build tree holds the builder's paths, objects and test output: the one
// line names the staged folder to pass instead.
TEST_F(StaticFilesTest, BuildTreeIsRefusedWithTheStagedFolderNamed) {
    // CMake writes this file at the top of a build tree, and here its presence is what makes the
    // otherwise valid folder refused.
    Write(root_ / "CMakeCache.txt", "CMAKE_HOME_DIRECTORY:INTERNAL=/home/builder/pillfall\n");
    try {
        // The refusal comes from the constructor, before any request. FAIL() records a failure and
        // returns, so the test cannot pass without the throw.
        cloud::StaticFiles files(root_);
        FAIL() << "a build tree must not be served";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find((root_ / "site").string()), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

TEST_F(StaticFilesTest, MissingFolderIsOneClearError) {
    try {
        cloud::StaticFiles files(base_ / "nope");
        FAIL() << "a missing folder must not be served";
    } catch (const std::runtime_error& e) {
        // Filesystem errors derive from runtime_error too and would land in this handler, so the
        // text is checked to tell the intended message from one of those.
        EXPECT_NE(std::string(e.what()).find("is not a folder"), std::string::npos);
    }
}

}  // namespace
