/*
 * Tests where the data folder goes, how settings are put together and how text files are read.
 * Folder rules run against a made-up environment from Env, so the process's own variables play no
 * part. Settings are loaded from files in a temporary folder and then changed by key and value
 * pairs. One helper makes the unreadable paths for both file roles, because the same failure is a
 * warning for the default file and an error for a named one.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/engine/DataFolder.h"
#include "platform/engine/Settings.h"
#include "platform/engine/TextFile.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::CloudMode;
using engine::DataFolder;
using engine::Settings;

// The lambda keeps its own copy of the map, so lookups stay valid after the argument is gone. A
// name that is not in the map gives nullopt, which is different from a variable set to an empty
// string.
DataFolder::Environment Env(std::map<std::string, std::string> vars) {
    return [vars](const char* name) -> std::optional<std::string> {
        const auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(DataFolder, FollowsXdgThenHomeAndHonoursTheOverride) {
    EXPECT_EQ(DataFolder::Resolve("", Env({{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/h"}})), "/x/data/pillfall");
    // A trailing slash must not be doubled: "/x/data/" and "/x/data" lead to the same folder, and
    // HOME is not needed when XDG_DATA_HOME is usable.
    EXPECT_EQ(DataFolder::Resolve("", Env({{"XDG_DATA_HOME", "/x/data/"}})), "/x/data/pillfall");
    EXPECT_EQ(DataFolder::Resolve("", Env({{"HOME", "/h"}})), "/h/.local/share/pillfall");
    // Empty or relative XDG_DATA_HOME is to be ignored.
    EXPECT_EQ(DataFolder::Resolve("", Env({{"XDG_DATA_HOME", ""}, {"HOME", "/h"}})), "/h/.local/share/pillfall");
    EXPECT_EQ(DataFolder::Resolve("", Env({{"XDG_DATA_HOME", "rel"}, {"HOME", "/h"}})), "/h/.local/share/pillfall");
    // The override is the folder itself, so no "pillfall" is added; just the trailing slashes go.
    EXPECT_EQ(DataFolder::Resolve("/my/saves//", Env({{"HOME", "/h"}})), "/my/saves");
}

TEST(DataFolder, EnsureCreatesOwnerOnlyFolders) {
    testsupport::TempFolder dir;
    // Neither a, b nor pillfall exists yet, so Ensure has to create the parents too.
    const std::string path = dir.File("a/b/pillfall");
    ASSERT_TRUE(DataFolder::Ensure(path, engine::SilentLogSink()));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // st_mode also carries the file type, so the mask keeps the nine permission bits before they
    // are compared.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(DataFolder::Ensure(path, engine::SilentLogSink())) << "an existing folder is fine";

    // A plain file where a parent folder is needed makes the creation fail for root as well, which
    // a permission test would not.
    testsupport::PutFile(dir.File("file"), "x");
    std::vector<std::string> log;
    EXPECT_FALSE(DataFolder::Ensure(dir.File("file/sub"), [&](engine::LogLevel, std::string_view l) {
        log.emplace_back(l);
    }));
    EXPECT_EQ(log.size(), 1u);
}

TEST(Settings, DefaultsAreWhatStoredFilesNeed) {
    const Settings s;
    // Files written with the built-in password open only with that same password, so a different
    // default would shut players out of their existing saves.
    EXPECT_EQ(s.savePassword, "MintHarbor");
    EXPECT_EQ(s.cloudEndpoint.mode, CloudMode::Embedded);
    EXPECT_TRUE(s.dataFolder.empty());
}

TEST(Settings, FileThenOverridesWin) {
    testsupport::TempFolder dir;
    testsupport::PutFile(dir.File("settings.json"),
                    R"({"savePassword": "FromFile", "cloudEndpoint": "off", "pingAddress": "::1"})");
    // cloudEndpoint is given in both places to show which source wins. The file alone supplies
    // savePassword and pingAddress, and the override alone supplies dataFolder.
    const auto result = Settings::Load(dir.File("settings.json"),
                                       {{"cloudEndpoint", "https://cloud.pillfall.example:8443/api"},
                                        {"dataFolder", "/tmp/saves"}});
    ASSERT_TRUE(result) << result.error;
    const Settings& s = *result.settings;
    EXPECT_EQ(s.savePassword, "FromFile");
    EXPECT_EQ(s.pingAddress, "::1");
    // A web address switches the mode to Url, and its port and path are kept.
    EXPECT_EQ(s.cloudEndpoint.mode, CloudMode::Url);
    EXPECT_EQ(s.cloudEndpoint.url, "https://cloud.pillfall.example:8443/api");
    EXPECT_EQ(s.dataFolder, "/tmp/saves");
}

TEST(Settings, BadInputIsAClearErrorThatNamesTheKey) {
    struct Case {
        const char* json;
        // Text the error must contain: the key at fault, or "JSON object" when the input as a
        // whole has the wrong shape.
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
    // No role is passed here and a missing file fails, so leaving the role out does not give the
    // lenient treatment of FileRole::Default.
    EXPECT_FALSE(Settings::Load("/no/such/settings.json"));
    // Overrides are checked even when there is no file at all.
    EXPECT_FALSE(Settings::Load(std::nullopt, {{"pingAddress", "nope"}}));
}

// Paths where reading fails for a reason other than "nothing there", made so
// that they fail for root too (root reads every file whatever its mode): a
// symbolic-link loop and a folder where the file should be. A refused
// permission takes the same path; it is added when not running as root.
struct UnreadableCase {
    // `name` labels a failed check, `path` is handed to Load, and `reason` is the exact wording
    // expected inside its message.
    std::string name, path, reason;
};
std::vector<UnreadableCase> UnreadableSettingsPaths(const testsupport::TempFolder& dir) {
    std::filesystem::create_directory(dir.File("loop"));
    // The link target is relative, so it is looked up inside loop and finds the link itself;
    // resolving a path through it never ends.
    std::filesystem::create_directory_symlink("pillfall", dir.File("loop/pillfall"));
    std::filesystem::create_directories(dir.File("folder/pillfall/settings.json"));
    std::vector<UnreadableCase> cases = {
        {"link loop", dir.File("loop/pillfall/settings.json"), "Too many levels of symbolic links"},
        {"a folder", dir.File("folder/pillfall/settings.json"), "it is a folder, not a file"},
    };
    if (::geteuid() != 0) {
        std::filesystem::create_directories(dir.File("closed/pillfall"));
        // The file has to be written before the mode drops to 0, because afterwards this process
        // could not reach into the folder. Both callers set the mode back to 0700 at their end.
        testsupport::PutFile(dir.File("closed/pillfall/settings.json"), "{}");
        ::chmod(dir.File("closed/pillfall").c_str(), 0);
        cases.push_back({"a closed folder", dir.File("closed/pillfall/settings.json"), "Permission denied"});
    }
    return cases;
}

TEST(Settings, AnUnreadableDefaultFileIsAWarningAndTheBuiltInValues) {
    testsupport::TempFolder dir;
    for (const auto& c : UnreadableSettingsPaths(dir)) {
        std::string warning;
        const auto result =
            Settings::Load(c.path, {{"cloudEndpoint", "off"}}, Settings::FileRole::Default, &warning);
        ASSERT_TRUE(result) << c.name << ": " << result.error;
        EXPECT_EQ(result.settings->savePassword, Settings::kDefaultSavePassword) << c.name;
        EXPECT_EQ(result.settings->cloudEndpoint.mode, CloudMode::Off) << c.name << ": the flags still apply";
        // The whole sentence is compared, and some reasons are the system's own error texts, so a
        // change of wording in Settings has to be repeated here.
        EXPECT_EQ(warning, "cannot read the settings file " + c.path + " (" + c.reason + "); using the built-in settings")
            << c.name;
    }
    ::chmod(dir.File("closed/pillfall").c_str(), 0700);  // so the folder can be removed
}

TEST(Settings, AnUnreadableNamedFileIsAnErrorThatNamesIt) {
    testsupport::TempFolder dir;
    testsupport::PutFile(dir.File("plain"), "{}");
    auto cases = UnreadableSettingsPaths(dir);
    // These two paths fail for a named file, while the default role passes over the same
    // situations in silence.
    cases.push_back({"missing", dir.File("none.json"), "No such file or directory"});
    cases.push_back({"under a file", dir.File("plain/settings.json"), "Not a directory"});
    for (const auto& c : cases) {
        std::string warning;
        const auto result = Settings::Load(c.path, {}, Settings::FileRole::Named, &warning);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error, "cannot read the settings file " + c.path + ": " + c.reason) << c.name;
        // With a named file the failure is told once, through error, and the warning stays empty.
        EXPECT_EQ(warning, "") << c.name;
    }
    ::chmod(dir.File("closed/pillfall").c_str(), 0700);
}

TEST(Settings, AMissingDefaultFileIsSilentAndABadOneIsStillAnError) {
    testsupport::TempFolder dir;
    testsupport::PutFile(dir.File("plain"), "{}");
    // Nothing there, or a file where a folder on the way should be: no settings file was set up.
    for (const std::string& path : {dir.File("none/settings.json"), dir.File("plain/settings.json")}) {
        std::string warning;
        const auto result = Settings::Load(path, {}, Settings::FileRole::Default, &warning);
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(warning, "") << path;
    }
    testsupport::PutFile(dir.File("bad.json"), R"({"colour": "red"})");
    // A default file that can be read but has bad content is not skipped: the result is an error
    // with the file's path in front of it.
    const auto bad = Settings::Load(dir.File("bad.json"), {}, Settings::FileRole::Default);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error, dir.File("bad.json") + ": unknown setting \"colour\"");
}

TEST(TextFile, ReadsFilesAndRefusesWhatIsNotOne) {
    testsupport::TempFolder dir;
    testsupport::PutFile(dir.File("small"), "abc\n");
    const auto ok = engine::ReadTextFile(dir.File("small"));
    ASSERT_TRUE(ok.text);
    EXPECT_EQ(*ok.text, "abc\n");

    // With its line break the file is four bytes long, one over the limit of 3.
    const auto big = engine::ReadTextFile(dir.File("small"), 3);
    EXPECT_FALSE(big.text);
    EXPECT_EQ(big.reason, "larger than 3 bytes");
    // A device has no size up front; the limit holds while reading.
    const auto endless = engine::ReadTextFile("/dev/zero", 1 << 20);
    EXPECT_FALSE(endless.text);
    // 1 << 20 is 1048576 bytes, which the message gives as 1 MiB, while the small limit above
    // stays in bytes.
    EXPECT_EQ(endless.reason, "larger than 1 MiB");

    const auto folder = engine::ReadTextFile(dir.path());
    EXPECT_FALSE(folder.text);
    // `missing` means that nothing is there. A folder does exist, so a caller must not take this
    // failure for an absent file.
    EXPECT_FALSE(folder.missing);

    // A named pipe nobody writes to reads as empty instead of waiting for ever.
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
    const auto pipe = engine::ReadTextFile(dir.File("pipe"));
    ASSERT_TRUE(pipe.text) << pipe.reason;
    EXPECT_EQ(*pipe.text, "");

    EXPECT_TRUE(engine::ReadTextFile(dir.File("none")).missing);
    // A path beneath a plain file counts as missing too, in line with the default settings file
    // that is passed over without a warning.
    EXPECT_TRUE(engine::ReadTextFile(dir.File("small/x")).missing);
}

TEST(Settings, ThePasswordNeverShows) {
    Settings s;
    // Set returns something that is true on failure, so a false result here means the value was
    // accepted.
    ASSERT_FALSE(s.Set("savePassword", "SecretHarbor"));
    EXPECT_EQ(s.Describe().find("SecretHarbor"), std::string::npos);
    EXPECT_NE(s.Describe().find("savePassword=<hidden>"), std::string::npos);
    // The value is refused for its type, and the error must still not repeat what was in it.
    const auto bad = Settings::FromJson(R"({"savePassword": ["SecretHarbor"]})");
    EXPECT_EQ(bad.error.find("SecretHarbor"), std::string::npos);
}

TEST(Settings, AFailedSetChangesNothing) {
    Settings s;
    const Settings before = s;
    // True means an error came back: the text is neither a mode word nor a full address. The
    // endpoint has to keep its earlier value rather than be left half changed.
    EXPECT_TRUE(s.Set("cloudEndpoint", "http//broken"));
    EXPECT_EQ(s.cloudEndpoint, before.cloudEndpoint);
}

}  // namespace
