// The JSON-tree API from outside: access rules, paths and keys, write
// semantics, child ordering and hostile bodies, on both stores.
#include <gtest/gtest.h>

#include "cloud/tree/DbErrors.h"
#include "support/StoreParam.h"

namespace cloudtest {
namespace {

namespace de = cloud::db_error;
using nlohmann::json;

class DatabaseTest : public StoreTest {
protected:
    Answer Put(TestServer& s, const std::string& path, const json& v, const std::string& token) {
        return s.Call("PUT", "/v1/db/" + path, v.dump(), token);
    }
    Answer Get(TestServer& s, const std::string& path, const std::string& token) {
        return s.Call("GET", "/v1/db/" + path, "", token);
    }
};

TEST_P(DatabaseTest, EachUserWritesOnlyItsOwnRecordAndReadsOnlyPublicFieldsOfOthers) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto ann = SignUp(s, "ann@example.com");
    auto bob = SignUp(s, "bob@example.com");
    const std::string a = "users/" + ann.uid, b = "users/" + bob.uid;
    ASSERT_EQ(Put(s, a, {{"username", "ann"}, {"HighScore", 10}, {"save", "SECRET"}, {"LastUpdateDate", "d"}},
                  ann.idToken).status, 200);
    ASSERT_EQ(Put(s, b + "/save", "BOBSAVE", bob.idToken).status, 200);

    struct Row {
        const char* method;
        std::string path;
        int status;
    };
    const Row rows[] = {
        {"GET", a, 200},
        {"GET", a + "/save", 200},
        {"GET", b + "/save", 403},
        {"GET", a + "/LastUpdateDate", 200},
        {"GET", b + "/LastUpdateDate", 403},
        {"GET", b + "/username", 200},
        {"GET", b, 200},           // public fields only
        {"GET", "users", 200},     // public fields only
        {"GET", "", 403},
        {"GET", "other/place", 403},
        {"PUT", b + "/save", 403},
        {"PUT", b, 403},
        {"PUT", "users", 403},
        {"PUT", "other", 403},
        {"DELETE", b + "/save", 403},
        {"DELETE", b, 403},
        {"DELETE", "users", 403},
    };
    for (const auto& r : rows) {
        auto ans = s.Call(r.method, "/v1/db/" + r.path, "\"x\"", ann.idToken);
        EXPECT_EQ(ans.status, r.status) << r.method << " " << r.path << ": " << ans.raw;
        if (r.status == 403) {
            EXPECT_EQ(ans.code(), de::kPermissionDenied);
        }
    }
    EXPECT_EQ(Get(s, b, ann.idToken).body, nullptr);  // bob has no public field yet
    auto all = Get(s, "users", ann.idToken).body;
    EXPECT_EQ(all, json({{ann.uid, {{"username", "ann"}, {"HighScore", 10}}}}));
    EXPECT_EQ(all.dump().find("SECRET"), std::string::npos);
    EXPECT_EQ(Get(s, b + "/save", bob.idToken).body, "BOBSAVE");  // nothing above changed it
    EXPECT_EQ(Get(s, a + "/save", "").status, 401);
    EXPECT_EQ(Put(s, a + "/save", "x", "").status, 401);
}

TEST_P(DatabaseTest, WritesReplaceSubtreesAndDropEmptyValues) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto u = SignUp(s, "ann@example.com");
    const std::string r = "users/" + u.uid;
    struct Step {
        const char* what;
        std::string path;
        json value;  // null deletes
        json expected;  // the whole record afterwards
    };
    const Step steps[] = {
        {"leaf creates its parents", r + "/save", "S1", {{"save", "S1"}}},
        {"sibling", r + "/score", 5, {{"save", "S1"}, {"score", 5}}},
        {"object over a leaf", r + "/save", {{"a", 1}}, {{"save", {{"a", 1}}}, {"score", 5}}},
        {"leaf over an object", r + "/save", true, {{"save", true}, {"score", 5}}},
        {"deep under a leaf", r + "/score/x/y", 1, {{"save", true}, {"score", {{"x", {{"y", 1}}}}}}},
        {"array becomes an object", r + "/list", json::array({"a", nullptr, "c"}),
         {{"save", true}, {"score", {{"x", {{"y", 1}}}}}, {"list", {{"0", "a"}, {"2", "c"}}}}},
        {"empty object deletes", r + "/list", json::object(), {{"save", true}, {"score", {{"x", {{"y", 1}}}}}}},
        {"null deletes", r + "/score", nullptr, {{"save", true}}},
        {"unicode and numbers survive", r + "/name", "Zo\xc3\xab \xe2\x9c\x93",
         {{"save", true}, {"name", "Zo\xc3\xab \xe2\x9c\x93"}}},
        {"whole record", r, {{"score", -2147483648LL}, {"f", 1.5}}, {{"score", -2147483648LL}, {"f", 1.5}}},
    };
    for (const auto& st : steps) {
        auto ans = st.value.is_null() ? s.Call("DELETE", "/v1/db/" + st.path, "", u.idToken)
                                      : Put(s, st.path, st.value, u.idToken);
        ASSERT_EQ(ans.status, 200) << st.what << ": " << ans.raw;
        EXPECT_EQ(Get(s, r, u.idToken).body, st.expected) << st.what;
    }
    EXPECT_EQ(s.Call("DELETE", "/v1/db/" + r, "", u.idToken).status, 200);
    EXPECT_EQ(Get(s, r, u.idToken).body, nullptr);
    EXPECT_EQ(Get(s, r + "/nothing/here", u.idToken).body, nullptr);
}

TEST_P(DatabaseTest, PathsAndKeysAreValidated) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto u = SignUp(s, "ann@example.com");
    const std::string r = "/v1/db/users/" + u.uid + "/";
    std::string deep = r;
    for (int i = 0; i < 28; ++i) deep += "k/";  // 30 keys with users/UID
    struct Row {
        const char* what;
        std::string target;
        std::string body;
        int status;
        int code;
    };
    const Row rows[] = {
        {"dot", r + "a.b", "1", 400, de::kInvalidPath},
        {"dollar", r + "%24a", "1", 400, de::kInvalidPath},
        {"hash", r + "a%23b", "1", 400, de::kInvalidPath},
        {"bracket", r + "a%5Bb", "1", 400, de::kInvalidPath},
        {"encoded slash", r + "a%2Fb", "1", 400, de::kInvalidPath},
        {"control character", r + "a%01b", "1", 400, de::kInvalidPath},
        {"broken escape", r + "a%zz", "1", 400, de::kInvalidPath},
        {"invalid UTF-8", r + "a%ff", "1", 400, de::kInvalidPath},
        {"key of 769 bytes", r + std::string(769, 'k'), "1", 400, de::kInvalidPath},
        {"key of 768 bytes", r + std::string(768, 'k'), "1", 200, 0},
        {"space and unicode", r + "a%20%C3%A9", "1", 200, 0},
        {"path of 32 keys", deep + "k/k", "1", 400, de::kInvalidPath},
        {"path of 31 keys", deep + "k", "1", 200, 0},
        {"value reaching depth 32", deep, "{\"a\":{\"b\":1}}", 400, de::kInvalidValue},
        {"value reaching depth 31", deep, "{\"a\":1}", 200, 0},
        {"bad key in the value", r + "v", "{\"a.b\":1}", 400, de::kInvalidValue},
        {"empty key in the value", r + "v", "{\"\":1}", 400, de::kInvalidValue},
        {"orderBy not quoted", r + "?orderBy=HighScore", "", 400, de::kInvalidPath},
    };
    for (const auto& row : rows) {
        auto ans = s.Call(row.body.empty() ? "GET" : "PUT", row.target, row.body, u.idToken);
        EXPECT_EQ(ans.status, row.status) << row.what << ": " << ans.raw.substr(0, 200);
        if (row.code) {
            EXPECT_EQ(ans.code(), row.code) << row.what;
        }
    }
}

TEST_P(DatabaseTest, BadAndOversizedBodiesAreRefusedAndChangeNothing) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto u = SignUp(s, "ann@example.com");
    const std::string save = "/v1/db/users/" + u.uid + "/save";
    ASSERT_EQ(s.Call("PUT", save, "\"kept\"", u.idToken).status, 200);
    const auto limit = TestServer::Cheap().maxBodyBytes;
    struct Row {
        const char* what;
        std::string target;
        std::string body;
        int status;
    };
    const Row rows[] = {
        {"not JSON", save, "{nope", 400},
        {"empty body", save, "", 400},
        {"trailing garbage", save, "\"a\" x", 400},
        {"nested 100000 deep", save, std::string(100000, '[') + std::string(100000, ']'), 400},
        {"over the body limit", save, "\"" + std::string(limit, 'x') + "\"", 413},
        {"string over the value limit", save, "\"" + std::string(600 * 1024, 'x') + "\"", 400},
        {"account body not an object", "/v1/accounts:signUp", "[1,2]", 400},
        {"account body not JSON", "/v1/accounts:signInWithPassword", "email=a", 400},
        {"oversized account body", "/v1/accounts:signUp", std::string(limit + 10, ' '), 413},
    };
    for (const auto& row : rows) {
        auto ans = s.Call("PUT", row.target, row.body, u.idToken);
        if (row.target.find("accounts") != std::string::npos) ans = s.Call("POST", row.target, row.body);
        EXPECT_EQ(ans.status, row.status) << row.what << ": " << ans.raw.substr(0, 200);
        EXPECT_TRUE(ans.body.contains("error")) << row.what << ": " << ans.raw.substr(0, 200);
    }
    EXPECT_EQ(s.Call("GET", save, "", u.idToken).body, "kept");
    EXPECT_EQ(s.Call("GET", "/v1/nowhere").status, 404);
    EXPECT_EQ(s.Call("GET", "/v1/accounts:signUp").status, 405);
    EXPECT_EQ(s.Call("GET", "/v1/health").body, json({{"status", "ok"}}));
}

TEST_P(DatabaseTest, ChildrenOrderedByAChildFollowTheHostedOrder) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto u = SignUp(s, "ann@example.com");
    const std::string r = "/v1/db/users/" + u.uid + "/list";
    // The keys sort in another order than the values, so only the values can put them right.
    const json values[] = {nullptr, false, true, -5, 3, 3.5, 100, "", "A", "a", "b", json{{"x", 1}}};
    json list = json::object();
    for (size_t i = 0; i < std::size(values); ++i) {
        json child = {{"other", 1}};
        if (!values[i].is_null()) child["v"] = values[i];
        list["k" + std::to_string(100 - i)] = child;
    }
    ASSERT_EQ(s.Call("PUT", r, list.dump(), u.idToken).status, 200);
    auto ans = s.Call("GET", r + "?orderBy=%22v%22", "", u.idToken);
    ASSERT_EQ(ans.status, 200) << ans.raw;
    ASSERT_EQ(ans.body.size(), std::size(values));
    // The written order is already the hosted order: missing, false, true,
    // numbers ascending, strings by bytes, objects.
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(ans.body[i]["key"], "k" + std::to_string(100 - i)) << "position " << i << ": " << ans.body[i].dump();
}

TEST_P(DatabaseTest, TiesAreBrokenByKeyWithIntegerKeysFirst) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto u = SignUp(s, "ann@example.com");
    const std::string r = "/v1/db/users/" + u.uid + "/list";
    json list = json::object();
    for (const char* k : {"b", "10", "9", "-1", "a", "007", "2147483648"}) list[k] = {{"v", 1}};
    ASSERT_EQ(s.Call("PUT", r, list.dump(), u.idToken).status, 200);
    auto ans = s.Call("GET", r + "?orderBy=%22v%22", "", u.idToken);
    ASSERT_EQ(ans.status, 200);
    std::vector<std::string> keys;
    for (const auto& c : ans.body) keys.push_back(c["key"]);
    EXPECT_EQ(keys, (std::vector<std::string>{"-1", "9", "10", "007", "2147483648", "a", "b"}));
}

// A read of more than the limits allow is refused before any of it is loaded
// (GET users on a big game would otherwise hold every record in memory).
TEST_P(DatabaseTest, ReadsAboveTheSizeLimitsAreRefused) {
    PF_SKIP_WITHOUT_STORE();
    auto opts = TestServer::Cheap();
    opts.maxReadLeaves = 5;
    opts.maxReadBytes = 2000;
    auto& s = Server(opts);
    auto ann = SignUp(s, "ann@example.com");
    auto bob = SignUp(s, "bob@example.com");
    for (const auto* u : {&ann, &bob})
        ASSERT_EQ(Put(s, "users/" + u->uid, {{"username", "u"}, {"HighScore", 1}, {"save", "S"}}, u->idToken).status, 200);
    struct Row {
        const char* what;
        std::string path;
        int status;
    };
    auto check = [&](const Row& r) {
        auto a = Get(s, r.path, ann.idToken);
        EXPECT_EQ(a.status, r.status) << r.what << ": " << a.raw;
        if (r.status == 400) {
            EXPECT_EQ(a.code(), de::kFailure) << r.what;
            EXPECT_NE(a.message().find("Too much data for one read"), std::string::npos) << a.raw;
        }
    };
    const Row sixLeaves[] = {
        {"every record: 6 values", "users", 400},
        {"every record, ordered", "users?orderBy=%22HighScore%22", 400},
        {"one record: 3 values", "users/" + ann.uid, 200},
        {"another's public fields", "users/" + bob.uid, 200},
    };
    for (const auto& r : sixLeaves) check(r);
    ASSERT_EQ(Put(s, "users/" + ann.uid + "/save", std::string(3000, 's'), ann.idToken).status, 200);
    const Row bigSave[] = {
        {"a record over the byte limit", "users/" + ann.uid, 400},
        {"a single value is never refused", "users/" + ann.uid + "/save", 200},
    };
    for (const auto& r : bigSave) check(r);
    ASSERT_EQ(Put(s, "users/" + bob.uid, nullptr, bob.idToken).status, 200);
    ASSERT_EQ(Put(s, "users/" + ann.uid + "/save", "S", ann.idToken).status, 200);
    check({"3 values left: fits again", "users", 200});
}

PF_STORE_SUITE(DatabaseTest);

}  // namespace
}  // namespace cloudtest
