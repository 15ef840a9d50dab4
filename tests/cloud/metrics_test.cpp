// The operator's metrics: a scrape after a few requests counts them by
// route and status with the right histogram buckets, the text follows the
// Prometheus exposition format, and the listener serves nothing else.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "cloud/metrics/MetricsPage.h"
#include "cloud/metrics/MetricsServer.h"
#include "cloud/metrics/RequestMetrics.h"
#include "support/StoreParam.h"

namespace cloudtest {
namespace {

using cloud::RequestMetrics;

// A scrape read back: each sample by its full name with labels
// ("name{a=\"b\"}"), after checking the text line by line: HELP and TYPE
// before a family's samples, one TYPE per family, well-formed names, labels
// and values, and for each histogram series buckets that never fall, end in
// +Inf and agree with _count.
std::map<std::string, double> ParseExposition(const std::string& text) {
    static const std::regex help(R"(^# HELP ([a-zA-Z_:][a-zA-Z0-9_:]*) .+$)");
    static const std::regex type(R"(^# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (counter|gauge|histogram|summary|untyped)$)");
    // Groups: 1 the name, 2 the whole label block with its braces, 3 the first label, 4 the last
    // of any further labels, 5 the value. The value is read below as the last group, so a group
    // added after it would break that.
    static const std::regex sample(
        R"(^([a-zA-Z_:][a-zA-Z0-9_:]*)(\{([a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\\n]|\\.)*")(,[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\\n]|\\.)*")*\})? (-?[0-9.eE+-]+|\+Inf|NaN)$)");
    std::map<std::string, double> samples;
    std::map<std::string, std::string> types;
    // Names with a HELP line so far; together with types it lets the loop check order and
    // duplicates in one pass.
    std::set<std::string> helped;
    std::istringstream in(text);
    std::string line;
    EXPECT_FALSE(text.empty());
    // The format requires the last line to end in a newline too, which getline alone would not
    // notice.
    EXPECT_EQ(text.back(), '\n');
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_match(line, m, help)) {
            EXPECT_TRUE(helped.insert(m[1]).second) << "two HELP lines for " << m[1];
        } else if (std::regex_match(line, m, type)) {
            EXPECT_TRUE(helped.count(m[1])) << "TYPE before HELP: " << line;
            EXPECT_TRUE(types.emplace(m[1], m[2]).second) << "two TYPE lines for " << m[1];
        } else if (std::regex_match(line, m, sample)) {
            // A histogram declares only its base name, so a sample's suffix is cut off to find the
            // family: x_seconds_bucket belongs to x_seconds. A name declared as it stands is left
            // whole, so a counter that happens to end in _count keeps its own family.
            std::string family = m[1];
            for (const char* suffix : {"_bucket", "_sum", "_count"})
                if (!types.count(family) && family.size() > std::strlen(suffix) &&
                    family.compare(family.size() - std::strlen(suffix), std::string::npos, suffix) == 0)
                    family.resize(family.size() - std::strlen(suffix));
            // Types holds only what was declared on earlier lines, so a sample placed before its
            // TYPE line fails here as well.
            EXPECT_TRUE(types.count(family)) << "a sample of an undeclared family: " << line;
            // The labels are kept as written, so a lookup must give them in the order the page
            // prints them. Without labels group 2 is empty and the key is the bare name.
            const std::string key = m[1].str() + m[2].str();
            EXPECT_TRUE(samples.emplace(key, std::stod(m[m.size() - 1])).second) << "the same series twice: " << key;
        } else {
            ADD_FAILURE() << "not a line of the text format: \"" << line << "\"";
        }
    }
    // Histogram series, in the text's order: buckets that never fall, the
    // last one +Inf, equal to the series' _count.
    struct Series {
        // Starts below any count, so a first bucket of 0 passes the check that buckets never fall.
        double last = -1;
        size_t buckets = 0;
        std::string lastLe;
    };
    std::map<std::string, Series> histograms;
    // Takes le as the last label, after at least one other; group 2 is the rest, which names the
    // series. The delimiter "re" is needed because the pattern itself contains a closing
    // parenthesis followed by a quote, which would end a plain raw string.
    static const std::regex bucket(R"re(^([a-z_]+)_bucket\{(.*),le="([^"]+)"\} (\S+)$)re");
    std::istringstream again(text);
    while (std::getline(again, line)) {
        std::smatch m;
        if (!std::regex_match(line, m, bucket)) continue;
        // Buckets that differ only in le meet under one key, such as
        // name{route="db_get",status="200"}; the first of them creates the entry.
        Series& h = histograms[m[1].str() + "{" + m[2].str() + "}"];
        const double v = std::stod(m[4]);
        // Bucket counts are cumulative: each holds all requests up to its bound, so a later one
        // can equal the one before but never be smaller.
        EXPECT_GE(v, h.last) << "a bucket below the one before: " << line;
        EXPECT_NE(h.lastLe, "+Inf") << "a bucket after +Inf: " << line;
        h.last = v;
        h.lastLe = m[3];
        ++h.buckets;
    }
    for (const auto& [series, h] : histograms) {
        EXPECT_EQ(h.lastLe, "+Inf") << series;
        // One bucket for each finite bound and one for +Inf. Empty buckets must be printed too, or
        // the number would fall short.
        EXPECT_EQ(h.buckets, RequestMetrics::kBucketsUs.size() + 1) << series;
        // Puts the suffix between name and labels: x{a="b"} becomes x_count{a="b"}, the key under
        // which the first pass stored the count.
        const std::string count = series.substr(0, series.find('{')) + "_count" + series.substr(series.find('{'));
        // The last bucket is +Inf by now, and it holds every request of the series, so it must
        // equal the count.
        EXPECT_TRUE(samples.count(count) && samples.at(count) == h.last) << series;
    }
    return samples;
}

// Feeds known times straight into the counters, without a server, so each bucket and sum can be
// worked out by hand.
TEST(RequestMetrics, EachRequestFallsInTheBucketOfItsTimeAndIsCountedByRouteAndStatus) {
    RequestMetrics m;
    struct Call {
        RequestMetrics::Route route;
        int status;
        int64_t us;
    };
    const Call calls[] = {
        {RequestMetrics::kDbGet, 200, 100},       // below the first bound
        {RequestMetrics::kDbGet, 200, 250},       // on a bound: in that bucket
        {RequestMetrics::kDbGet, 200, 3'000},     // between 2.5 and 5 ms
        {RequestMetrics::kDbGet, 404, 10},        // another status, another series
        {RequestMetrics::kSignIn, 429, 700},      // a limit hit
        {RequestMetrics::kSignIn, 200, 40'000},
        {RequestMetrics::kSignIn, 400, 40'000},
        {RequestMetrics::kScoreboard, 200, 9'000'000},  // past every bound: +Inf only
        {RequestMetrics::kScoreboard, 599, 1},    // a status of no slot of its own
    };
    for (const auto& c : calls) m.Record(c.route, c.status, c.us);
    // No request belongs to a refused connection, so it shows up only under the limits, as
    // what="connections".
    m.ConnectionRefused();
    const auto s = ParseExposition(m.Render());
    // The bounds are held in microseconds but printed in seconds with six decimals, so 250 becomes
    // "0.000250".
    const std::string g = "pillfall_http_request_duration_seconds_bucket{route=\"db_get\",status=\"200\",le=";
    struct Expect {
        std::string series;
        double value;
    };
    // For db_get with status 200, the calls of 100 and 250 us fill the first bucket to 2; it stays
    // 2 up to 2.5 ms, and the 3000 us call makes it 3 from 5 ms on. The sum is 3350 us, or 0.00335
    // s; the 404 has its own series. The one 429 counts twice, as a limited sign-in and as a
    // request limit hit.
    const Expect expected[] = {
        {"pillfall_http_requests_total{route=\"db_get\",status=\"200\"}", 3},
        {"pillfall_http_requests_total{route=\"db_get\",status=\"404\"}", 1},
        {g + "\"0.000250\"}", 2},
        {g + "\"0.000500\"}", 2},
        {g + "\"0.002500\"}", 2},
        {g + "\"0.005000\"}", 3},
        {g + "\"+Inf\"}", 3},
        {"pillfall_http_request_duration_seconds_sum{route=\"db_get\",status=\"200\"}", 0.00335},
        {"pillfall_http_request_duration_seconds_bucket{route=\"scoreboard\",status=\"200\",le=\"5.000000\"}", 0},
        {"pillfall_http_request_duration_seconds_bucket{route=\"scoreboard\",status=\"200\",le=\"+Inf\"}", 1},
        {"pillfall_http_requests_total{route=\"scoreboard\",status=\"other\"}", 1},
        {"pillfall_sign_ins_total{route=\"signInWithPassword\",status=\"200\",result=\"ok\"}", 1},
        {"pillfall_sign_ins_total{route=\"signInWithPassword\",status=\"400\",result=\"failed\"}", 1},
        {"pillfall_sign_ins_total{route=\"signInWithPassword\",status=\"429\",result=\"limited\"}", 1},
        {"pillfall_limits_hit_total{what=\"requests\"}", 1},
        {"pillfall_limits_hit_total{what=\"connections\"}", 1},
    };
    for (const auto& e : expected) {
        // Stops before at(), which would throw for a missing series without naming it.
        ASSERT_TRUE(s.count(e.series)) << e.series;
        EXPECT_DOUBLE_EQ(s.at(e.series), e.value) << e.series;
    }
    // Series nobody asked for are not shown.
    EXPECT_FALSE(s.count("pillfall_http_requests_total{route=\"db_put\",status=\"200\"}"));
}

// Labels come from a closed list and never from the path, so a client that makes up addresses
// cannot make the number of series grow.
TEST(RequestMetrics, RoutesAreAFixedSetWhateverThePath) {
    struct Case {
        const char* method;
        const char* target;
        RequestMetrics::Route route;
    };
    // The query plays no part in the route, and ids inside a path do not show. Unknown account
    // calls share kAccountOther and unknown /v1 paths kOther, while paths outside /v1, even an
    // empty one, count as pages.
    const Case cases[] = {
        {"GET", "/v1/db/users/abc/save?x=1", RequestMetrics::kDbGet},
        {"PUT", "/v1/db/users/abc", RequestMetrics::kDbPut},
        {"DELETE", "/v1/db/users/abc", RequestMetrics::kDbDelete},
        {"GET", "/v1/scoreboard?orderBy=%22HighScore%22&top=10", RequestMetrics::kScoreboard},
        {"POST", "/v1/accounts:signInWithPassword", RequestMetrics::kSignIn},
        {"POST", "/v1/accounts:signUp", RequestMetrics::kSignUp},
        {"POST", "/v1/accounts:lookup", RequestMetrics::kAccountOther},
        {"POST", "/v1/accounts:anything-made-up-" , RequestMetrics::kAccountOther},
        {"POST", "/v1/token", RequestMetrics::kToken},
        {"POST", "/v1/runs", RequestMetrics::kRunStart},
        {"POST", "/v1/runs/r1/levels", RequestMetrics::kRunLevel},
        {"POST", "/v1/runs/r1/levels/3/proof", RequestMetrics::kRunProof},
        {"GET", "/v1/runs/r1", RequestMetrics::kRunRead},
        {"GET", "/v1/health", RequestMetrics::kHealth},
        {"GET", "/v1/ready?x", RequestMetrics::kReady},
        {"GET", "/reset?code=abc", RequestMetrics::kPages},
        {"GET", "/index.html", RequestMetrics::kPages},
        {"GET", "/v1/no-such-thing", RequestMetrics::kOther},
        {"GET", "", RequestMetrics::kPages},
    };
    for (const auto& c : cases) EXPECT_EQ(RequestMetrics::RouteOf(c.method, c.target), c.route) << c.method << " " << c.target;
}

class MetricsTest : public StoreTest {};

// Runs real requests through the server, then scrapes a separate listener and compares the counts
// with what was sent.
TEST_P(MetricsTest, AScrapeCountsTheRequestsAndShowsThePartsOfTheInstance) {
    PF_SKIP_WITHOUT_STORE();
    RequestMetrics requests;
    auto serverOptions = TestServer::Small();
    // The server records into the same object the page below reads, which is how its requests
    // reach the scrape.
    serverOptions.metrics = &requests;
    auto options = TestServer::Cheap();
    // With two failures allowed, the three wrong passwords below give two answers of 400 and then
    // one of 429.
    options.failuresPerAccountAddress = 2;
    auto& s = Server(options, serverOptions);
    auto ann = SignUp(s, "ann@example.com");
    SignUp(s, "bob@example.com");
    // Bob signs up but writes nothing, so this is the only record the scoreboard index can hold.
    ASSERT_EQ(s.Call("PUT", "/v1/db/users/" + ann.uid + "/HighScore", "10", ann.idToken).status, 200);
    ASSERT_EQ(s.Call("GET", "/v1/scoreboard?orderBy=%22HighScore%22&top=10", "", ann.idToken).status, 200);
    for (int i = 0; i < 3; ++i) s.Post("/v1/accounts:signInWithPassword", {{"email", "ann@example.com"}, {"password", "wrong!"}});
    ASSERT_EQ(s.Call("GET", "/v1/health").status, 200);

    cloud::MetricsPage page(requests, s.service());
    // The lambda reads the connection figures anew for each scrape. It captures page by reference,
    // so page must be declared before the listener and outlive it.
    cloud::MetricsServer listener([&] {
        return page.Render({s.http().OpenConnections(), s.http().IdleConnections(), s.http().QueuedBytes()});
    });
    // Port 0 lets the system choose a free port; Start returns the one it got.
    const int port = listener.Start("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    httplib::Client scraper("127.0.0.1", port);
    auto res = scraper.Get("/metrics");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    // Searching backwards from position 0 tests for a prefix, so a charset may follow the version.
    EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/plain; version=0.0.4", 0), 0u);
    const auto m = ParseExposition(res->body);
    struct Expect {
        std::string series;
        double value;
    };
    const Expect expected[] = {
        {"pillfall_http_requests_total{route=\"signUp\",status=\"200\"}", 2},
        {"pillfall_http_requests_total{route=\"db_put\",status=\"200\"}", 1},
        {"pillfall_http_requests_total{route=\"scoreboard\",status=\"200\"}", 1},
        {"pillfall_http_requests_total{route=\"health\",status=\"200\"}", 1},
        {"pillfall_sign_ins_total{route=\"signInWithPassword\",status=\"400\",result=\"failed\"}", 2},
        {"pillfall_sign_ins_total{route=\"signInWithPassword\",status=\"429\",result=\"limited\"}", 1},
        {"pillfall_limits_hit_total{what=\"requests\"}", 1},
        {"pillfall_scoreboard_index_rows", 1},  // only ann has a record yet
        {"pillfall_verifier_queue", 0},
    };
    for (const auto& e : expected) {
        ASSERT_TRUE(m.count(e.series)) << e.series << "\n" << res->body;
        EXPECT_DOUBLE_EQ(m.at(e.series), e.value) << e.series;
    }
    // The test's client keeps its connections alive between requests: open, and idle
    // once the server has seen its last answer out, which may be just after the client
    // read it.
    EXPECT_GE(m.at("pillfall_connections_open"), 1);
    // Polls for up to five seconds and stops as soon as idle equals open. The scrapes go to the
    // metrics listener, so they open no connection on the server being measured.
    auto idleNow = m;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         idleNow.at("pillfall_connections_idle") != idleNow.at("pillfall_connections_open") &&
         std::chrono::steady_clock::now() < until;)
        idleNow = ParseExposition(scraper.Get("/metrics")->body);
    // If the wait ran out, this is the check that fails, with both figures in the message.
    EXPECT_EQ(idleNow.at("pillfall_connections_idle"), idleNow.at("pillfall_connections_open"));
    EXPECT_GE(m.at("pillfall_store_connections_open"), 1);
    // Idle connections are a part of the open ones, so they can never be more.
    EXPECT_LE(m.at("pillfall_store_connections_idle"), m.at("pillfall_store_connections_open"));
    // SQLite reports a maximum of 0; the other store reports 8 here.
    EXPECT_EQ(m.at("pillfall_store_connections_max"), GetParam() == "sqlite" ? 0 : 8);
    EXPECT_GT(m.at("pillfall_scoreboard_index_bytes"), 0);
    EXPECT_GE(m.at("pillfall_scoreboard_index_age_seconds"), 0);

    // The listener answers the metrics and nothing else; the public one has no metrics.
    EXPECT_EQ(scraper.Get("/")->status, 404);
    // Paths the public server answers are unknown here, and a POST to /metrics gets the same 404.
    EXPECT_EQ(scraper.Get("/v1/health")->status, 404);
    EXPECT_EQ(scraper.Post("/metrics", "x", "text/plain")->status, 404);
    // The reverse: the public server does not know /metrics, so the figures are served on the
    // separate port alone.
    EXPECT_EQ(s.Call("GET", "/metrics").status, 404);
}

PF_STORE_SUITE(MetricsTest);

}  // namespace
}  // namespace cloudtest
