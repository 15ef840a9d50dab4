/*
 * Tests the preference store through its file. Values are often set in one Preferences object and
 * read through another opened on the same path, so what counts is what reached the disk. The
 * fixture shares one folder, one Files and one log among the stores it opens; Files itself is
 * silent, so the log holds the stores' own lines.
 */
#include <gtest/gtest.h>

#include "Scripts/persistence/PreferenceKeys.h"
#include "platform/engine/Preferences.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::Files;
using engine::LogLevel;
using engine::Preferences;

class PreferencesTest : public ::testing::Test {
protected:
    std::string Path() const { return dir.path() + std::string(Preferences::kFileName); }
    // Each call acts like a new launch that reads the same file. Lines from several stores add up
    // in the fixture's log until a test clears it.
    Preferences Open() {
        return Preferences(files, Path(), [this](LogLevel, std::string_view l) { log.emplace_back(l); });
    }

    testsupport::TempFolder dir;
    Files files{engine::SilentLogSink()};
    std::vector<std::string> log;
};

TEST_F(PreferencesTest, AbsentKeysGiveTheCallersDefaults) {
    Preferences prefs = Open();
    EXPECT_EQ(prefs.GetFloat(PreferenceKeys::kMusicVolume, PreferenceKeys::kDefaultVolume), 1.0f);
    EXPECT_EQ(prefs.GetFloat(PreferenceKeys::kSoundVolume, PreferenceKeys::kDefaultVolume), 1.0f);
    EXPECT_EQ(prefs.GetInt(PreferenceKeys::kLaunchCount, PreferenceKeys::kDefaultLaunchCount), 0);
    EXPECT_FALSE(prefs.HasKey(PreferenceKeys::kLaunchCount));
    EXPECT_TRUE(log.empty()) << "a missing store is a first launch, not a problem";
}

TEST_F(PreferencesTest, ValuesSurviveANewStore) {
    {
        Preferences prefs = Open();
        prefs.SetFloat(PreferenceKeys::kMusicVolume, 0.0001f);
        prefs.SetFloat(PreferenceKeys::kSoundVolume, 0.35f);
        prefs.SetInt(PreferenceKeys::kLaunchCount, 7);
        prefs.SetString("Name", "Zoë");
        // No Save(): every change is already on disk, as after a crash.
    }
    Preferences prefs = Open();
    // Neither 0.0001 nor 0.35 is exact in binary, so the strict comparison shows that the file
    // keeps enough digits to give back the same float.
    EXPECT_EQ(prefs.GetFloat(PreferenceKeys::kMusicVolume, 1), 0.0001f);
    EXPECT_EQ(prefs.GetFloat(PreferenceKeys::kSoundVolume, 1), 0.35f);
    EXPECT_EQ(prefs.GetInt(PreferenceKeys::kLaunchCount, 0), 7);
    EXPECT_EQ(prefs.GetString("Name"), "Zoë");
    prefs.DeleteKey("Name");
    // A deletion reaches the disk at once too, since a newly opened store no longer finds the key.
    EXPECT_FALSE(Open().HasKey("Name"));
}

TEST_F(PreferencesTest, GettersAreTyped) {
    Preferences prefs = Open();
    prefs.SetInt("n", 3);
    prefs.SetFloat("f", 2.5f);
    // A getter does not convert: the stored integer 3 is not read as 3.0, and the caller's default
    // comes back.
    EXPECT_EQ(prefs.GetFloat("n", -1), -1);
    EXPECT_EQ(prefs.GetInt("f", -1), -1);
    EXPECT_EQ(prefs.GetString("n", "d"), "d");
    prefs.SetFloat("n", 1.5f);  // a key changes type when set with another setter
    EXPECT_EQ(prefs.GetFloat("n", 0), 1.5f);
}

TEST_F(PreferencesTest, SaveWritesEvenWhenNothingChanged) {
    Preferences prefs = Open();
    // Opening a store creates no file, so the one found afterwards comes from Save.
    EXPECT_FALSE(files.Exists(Path()));
    EXPECT_TRUE(prefs.Save());
    EXPECT_TRUE(files.Exists(Path()));
}

TEST_F(PreferencesTest, UnreadableStoreStartsFromDefaultsAndSaysSoOnce) {
    // The junk covers text that does not parse, valid JSON that is not an object, and bytes that
    // are not UTF-8.
    for (const char* junk : {"{not json", "[1,2]", "\"text\"", "\xff\xfe"}) {
        testsupport::PutFile(Path(), junk);
        // The log outlives each turn of the loop, so it is emptied to count this store's lines
        // alone.
        log.clear();
        Preferences prefs = Open();
        EXPECT_EQ(prefs.GetInt(PreferenceKeys::kLaunchCount, 0), 0) << junk;
        EXPECT_EQ(log.size(), 1u) << junk;
        prefs.SetInt(PreferenceKeys::kLaunchCount, 1);
        EXPECT_EQ(Open().GetInt(PreferenceKeys::kLaunchCount, 0), 1) << "the damaged file is replaced";
    }
}

TEST_F(PreferencesTest, OddEntriesAreSkippedNotFatal) {
    // 99999999999 is over the int32_t limit of 2147483647, so "big" is dropped just as the list
    // is. The good entries beside them still load, and the whole file costs one log line.
    testsupport::PutFile(Path(), R"({"LaunchCount": 4, "MusicVolume": 0.5, "big": 99999999999, "list": [1], "b": true})");
    Preferences prefs = Open();
    EXPECT_EQ(prefs.GetInt(PreferenceKeys::kLaunchCount, 0), 4);
    EXPECT_EQ(prefs.GetFloat(PreferenceKeys::kMusicVolume, 1), 0.5f);
    EXPECT_FALSE(prefs.HasKey("big"));
    EXPECT_FALSE(prefs.HasKey("list"));
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(PreferencesTest, NonFiniteFloatIsNotStored) {
    Preferences prefs = Open();
    // JSON has no way to write NaN, so the value is turned away when it is set, with one log line.
    prefs.SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(prefs.HasKey("f"));
    EXPECT_EQ(log.size(), 1u);
}

}  // namespace
