/*
 * Pins the names of the game's files and the text form of record dates. UserSave and UserData turn
 * a user id into a path and give nothing for an id they refuse, while IsGameFile goes the other
 * way, from a name to whether it is one of the game's. Dates are taken from fields to text and
 * back, and through local time to system time points.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Scripts/persistence/RecordDate.h"
#include "Scripts/persistence/SaveFileNames.h"

namespace {

TEST(SaveFileNames, BuildsTheFourNames) {
    EXPECT_EQ(SaveFileNames::SignedOutSave("/data"), "/data/SaveData_00000000000000000000");
    EXPECT_EQ(SaveFileNames::FirstRun("/data"), "/data/FirstRun");
    EXPECT_EQ(SaveFileNames::UserSave("/data", "uX9-_a"), "/data/SaveData_uX9-_a");
    EXPECT_EQ(SaveFileNames::UserData("/data", "uX9-_a"), "/data/UserData_uX9-_a");
    EXPECT_EQ(SaveFileNames::kFirstRunContent.size(), 23u);
}

TEST(SaveFileNames, UserIdsThatCouldChooseAPathAreRefused) {
    // The explicit length 3 keeps the zero byte in the string; without it the id would be cut to
    // "a". 129 characters is one over the limit, and the twenty zeros are the ending of the
    // signed-out save, which a user id must not share.
    const std::string bad[] = {"", "../x", "a/b", ".", "..", "a b", std::string("a\0b", 3), "é",
                               std::string(129, 'a'), "00000000000000000000"};
    for (const std::string& id : bad) {
        EXPECT_FALSE(SaveFileNames::UserSave("/d", id)) << id;
        EXPECT_FALSE(SaveFileNames::UserData("/d", id)) << id;
    }
    EXPECT_TRUE(SaveFileNames::UserSave("/d", std::string(128, 'a')));
}

TEST(SaveFileNames, TheGamesOwnFilesAreKnownByName) {
    for (const char* name : {"SaveData_00000000000000000000", "SaveData_user42", "UserData_user42",
                             "UserData_user42.damaged", "SaveDeleted_u-1", "UnsentProofs_u_1", "FirstRun",
                             "Preferences.json", "ReviewAnswer.json"})
        EXPECT_TRUE(SaveFileNames::IsGameFile(name)) << name;
    for (const char* name : {"", "SaveData_", "SaveData_a/b", "SaveData_a.txt", "Notes.txt", "FirstRun2",
                             "firstrun", ".damaged", "Preferences.json.bak"})
        EXPECT_FALSE(SaveFileNames::IsGameFile(name)) << name;
}

TEST(RecordDate, FormatsAndParsesDayFirst) {
    // The fields run from year down to second, so 3 is the month and 4 the day, the reverse of the
    // text.
    const RecordDate d{2025, 3, 4, 5, 6, 7};
    EXPECT_EQ(d.Format(), "04/03/2025 05:06:07");
    EXPECT_EQ(RecordDate::Parse("04/03/2025 05:06:07"), d);
    // Day-first, always: 04/03 is the 4th of March, never April 3rd.
    EXPECT_LT(*RecordDate::Parse("04/03/2025 00:00:00"), *RecordDate::Parse("03/04/2025 00:00:00"));
    // Compared as text, "31/12" would come after "01/01"; the order has to start from the year.
    EXPECT_LT(*RecordDate::Parse("31/12/2024 23:59:59"), *RecordDate::Parse("01/01/2025 00:00:00"));
    // 2024 is a leap year, so this day exists; the same day in 2025 is refused in the next test.
    EXPECT_EQ(RecordDate::Parse("29/02/2024 12:00:00")->day, 29);
}

TEST(RecordDate, RefusesAnythingElse) {
    const char* bad[] = {"", "4/3/2025 05:06:07", "04/03/2025 5:06:07", "04-03-2025 05:06:07", "04/03/2025T05:06:07",
                         "32/01/2025 00:00:00", "29/02/2025 00:00:00", "00/01/2025 00:00:00", "01/13/2025 00:00:00",
                         "01/01/2025 24:00:00", "01/01/2025 00:60:00", "01/01/2025 00:00:60", "01/01/2025 00:00:00 ",
                         "0a/01/2025 00:00:00"};
    for (const char* text : bad) EXPECT_FALSE(RecordDate::Parse(text)) << text;
}

TEST(RecordDate, LocalTimeRoundTripsThroughTimePoints) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // The expected text holds because the zone was set to UTC first: FromLocal splits the time in
    // the process's local zone.
    const auto when = std::chrono::system_clock::from_time_t(1735689599);  // 2024-12-31 23:59:59 UTC
    const RecordDate d = RecordDate::FromLocal(when);
    EXPECT_EQ(d.Format(), "31/12/2024 23:59:59");
    EXPECT_EQ(d.ToTimePoint(), when);
    EXPECT_EQ(RecordDate::Parse(RecordDate::Now().Format()).has_value(), true);
}

}  // namespace
