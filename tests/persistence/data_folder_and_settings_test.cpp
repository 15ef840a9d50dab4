#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

#include "TempFolder.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/Settings.h"

namespace {

using engine::CloudMode;
using engine::DataFolder;
using engine::Settings;

DataFolder::Environment Env(std::map<std::string, std::string> vars) {
    return [vars](const char* name) -> std::optional<std::string> {
        const auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(DataFolder, FollowsXdgThenHomeAndHonoursTheOverride) {
    EXPECT_EQ(DataFolder::Resolve("", Env({{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/h"}})), "/x/data/pillfall");
    EXPECT_EQ(DataFolder::Resolve("", Env({{"XDG_DATA_HOME", "/x/data/"}})), "/x/data/pillfall");
    EXPECT_EQ(DataFolder::Resolve("", Env({{"HOME", "/h"}})), "/h/.local/share/pillfall");
    // Empty or relative XDG_DATA_HOME is to be ignored.
    EXPECT_EQ(DataFolder::Resolve("", Env({{"XDG_DATA_HOME", ""}, {"HOME", "/h"}})), "/h/.local/share/pillfall");
    EXPECT_EQ(DataFolder::Resolve("", Env({{"XDG_DATA_HOME", "rel"}, {"HOME", "/h"}})), "/h/.local/share/pillfall");
    EXPECT_EQ(DataFolder::Resolve("/my/saves//", Env({{"HOME", "/h"}})), "/my/saves");
}

TEST(DataFolder, EnsureCreatesOwnerOnlyFolders) {
    TempFolder dir;
    const std::string path = dir.File("a/b/pillfall");
    ASSERT_TRUE(DataFolder::Ensure(path, engine::SilentLogSink()));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(DataFolder::Ensure(path, engine::SilentLogSink())) << "an existing folder is fine";

    TempFolder::Put(dir.File("file"), "x");
    std::vector<std::string> log;
    EXPECT_FALSE(DataFolder::Ensure(dir.File("file/sub"), [&](engine::LogLevel, std::string_view l) {
        log.emplace_back(l);
    }));
    EXPECT_EQ(log.size(), 1u);
}

TEST(Settings, DefaultsAreWhatStoredFilesNeed) {
    const Settings s;
    EXPECT_EQ(s.savePassword, "MintHarbor");
    EXPECT_EQ(s.cloudEndpoint.mode, CloudMode::Embedded);
    EXPECT_TRUE(s.dataFolder.empty());
}

TEST(Settings, FileThenOverridesWin) {
    TempFolder dir;
    TempFolder::Put(dir.File("settings.json"),
                    R"({"savePassword": "FromFile", "cloudEndpoint": "off", "pingAddress": "::1"})");
    engine::Files files(engine::SilentLogSink());
    const auto result = Settings::Load(dir.File("settings.json"),
                                       {{"cloudEndpoint", "https://cloud.pillfall.example:8443/api"},
                                        {"dataFolder", "/tmp/saves"}});
    ASSERT_TRUE(result) << result.error;
    const Settings& s = *result.settings;
    EXPECT_EQ(s.savePassword, "FromFile");
    EXPECT_EQ(s.pingAddress, "::1");
    EXPECT_EQ(s.cloudEndpoint.mode, CloudMode::Url);
    EXPECT_EQ(s.cloudEndpoint.url, "https://cloud.pillfall.example:8443/api");
    EXPECT_EQ(s.dataFolder, "/tmp/saves");
}

TEST(Settings, BadInputIsAClearErrorThatNamesTheKey) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    const Case cases[] = {
        {R"({"colour": "red"})", "colour"},
        {R"({"probeUrl": "ftp://x"})", "probeUrl"},
        {R"({"privacyUrl": "https://"})", "privacyUrl"},
        {R"({"pingAddress": "example.org"})", "pingAddress"},
        {R"({"cloudEndpoint": "sometimes"})", "cloudEndpoint"},
        {R"({"savePassword": ""})", "savePassword"},
        {R"({"savePassword": 5})", "savePassword"},
        {R"({"socialKitAppId": "a b"})", "socialKitAppId"},
        {R"([1])", "JSON object"},
        {"{", "JSON object"},
    };
    for (const Case& c : cases) {
        const auto result = Settings::FromJson(c.json);
        ASSERT_FALSE(result) << c.json;
        EXPECT_NE(result.error.find(c.mentions), std::string::npos) << c.json << " -> " << result.error;
    }
    engine::Files files(engine::SilentLogSink());
    EXPECT_FALSE(Settings::Load("/no/such/settings.json"));
    EXPECT_FALSE(Settings::Load(std::nullopt, {{"pingAddress", "nope"}}));
}

TEST(Settings, ThePasswordNeverShows) {
    Settings s;
    ASSERT_FALSE(s.Set("savePassword", "SecretHarbor"));
    EXPECT_EQ(s.Describe().find("SecretHarbor"), std::string::npos);
    EXPECT_NE(s.Describe().find("savePassword=<hidden>"), std::string::npos);
    const auto bad = Settings::FromJson(R"({"savePassword": ["SecretHarbor"]})");
    EXPECT_EQ(bad.error.find("SecretHarbor"), std::string::npos);
}

TEST(Settings, AFailedSetChangesNothing) {
    Settings s;
    const Settings before = s;
    EXPECT_TRUE(s.Set("cloudEndpoint", "http//broken"));
    EXPECT_EQ(s.cloudEndpoint, before.cloudEndpoint);
}

}  // namespace
