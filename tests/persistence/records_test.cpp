/*
 * Tests the saved records as JSON and as encrypted save text. A record goes out through ToJson and
 * the cipher. On the way in, the text of a SaveGame is first checked for the no-save marker, then
 * decrypted, parsed and checked member by member, and the error code tells which stage refused it.
 * The score inside a SaveGame is encrypted text of its own, so reading it takes a second
 * decryption. Texts from earlier builds are read as well, to show that old files still open.
 */
#include <gtest/gtest.h>

#include "EarlierBuildFixtures.h"
#include "Scripts/persistence/NoSaveMarker.h"
#include "Scripts/persistence/SaveGame.h"
#include "Scripts/persistence/SaveTextCipher.h"
#include "Scripts/persistence/SavedScore.h"
#include "Scripts/persistence/UserData.h"

namespace {

// The fixtures from earlier builds open with this password, so it cannot be changed without
// changing them.
constexpr const char* kPassword = "MintHarbor";

TEST(SaveGame, WritesIndentedJsonWithMembersInOrder) {
    const SaveGame save{"SCORE", 7, 2, 1};
    // The whole text is compared, so indent and order are fixed. VirusLevel is a float and keeps
    // its ".0", while the two integers after it have none.
    EXPECT_EQ(save.ToJson(),
              "{\n"
              "    \"Score\": \"SCORE\",\n"
              "    \"VirusLevel\": 7.0,\n"
              "    \"SpeedLevel\": 2,\n"
              "    \"Is6TypesEnabled\": 1\n"
              "}");
}

TEST(SaveGame, ReadsByNameWhateverTheLayout) {
    struct Case {
        const char* json;
        SaveGame expected;
    };
    // 5 and 5.0 are the same level and 2e1 is 20. Members the record does not know are skipped,
    // even nested ones, and a SaveDate in an otherwise good save does no harm.
    const Case cases[] = {
        {R"({"Score":"s","VirusLevel":5,"SpeedLevel":1,"Is6TypesEnabled":0})", {"s", 5, 1, 0}},
        {R"({"Score":"s","VirusLevel":5.0,"SpeedLevel":1,"Is6TypesEnabled":0})", {"s", 5, 1, 0}},
        {R"({"Is6TypesEnabled":1,"SpeedLevel":3,"VirusLevel":20.0,"Score":"s"})", {"s", 20, 3, 1}},
        {R"({"Score":"s","VirusLevel":0,"SpeedLevel":0,"Is6TypesEnabled":0,"SaveDate":"01/01/2020 00:00:00",
            "Extra":{"nested":[1,2]}})",
         {"s", 0, 0, 0}},
        {" \n\t{ \"Score\" : \"s\" , \"VirusLevel\" : 2e1 , \"SpeedLevel\" : 2 , \"Is6TypesEnabled\" : 0 } ",
         {"s", 20, 2, 0}},
    };
    for (const Case& c : cases) {
        const Outcome<SaveGame> save = SaveGame::FromJson(c.json);
        ASSERT_TRUE(save.ok()) << c.json << ": " << save.error().message;
        EXPECT_EQ(save.value(), c.expected) << c.json;
    }
}

TEST(SaveGame, RefusesTextThatIsNotTheRecord) {
    // NotJson is text that does not parse; NotRecord is valid JSON with a missing member, a wrong
    // type or a value out of range. VirusLevel must be a whole number from 0 to 20, so 5.5, 21 and
    // -1 fail, and 1e300 is far beyond what a float can hold. SpeedLevel 4 is one over the highest
    // value, and Is6TypesEnabled takes 0 or 1 but not true.
    const std::pair<const char*, PersistErrorCode> cases[] = {
        {"", PersistErrorCode::NotJson},
        {"{", PersistErrorCode::NotJson},
        {"1234", PersistErrorCode::NotRecord},
        {"[]", PersistErrorCode::NotRecord},
        {R"({"VirusLevel":5,"SpeedLevel":1,"Is6TypesEnabled":0})", PersistErrorCode::NotRecord},
        {R"({"Score":5,"VirusLevel":5,"SpeedLevel":1,"Is6TypesEnabled":0})", PersistErrorCode::NotRecord},
        {R"({"Score":"s","VirusLevel":"5","SpeedLevel":1,"Is6TypesEnabled":0})", PersistErrorCode::NotRecord},
        {R"({"Score":"s","VirusLevel":5.5,"SpeedLevel":1,"Is6TypesEnabled":0})", PersistErrorCode::NotRecord},
        {R"({"Score":"s","VirusLevel":21,"SpeedLevel":1,"Is6TypesEnabled":0})", PersistErrorCode::NotRecord},
        {R"({"Score":"s","VirusLevel":-1,"SpeedLevel":1,"Is6TypesEnabled":0})", PersistErrorCode::NotRecord},
        {R"({"Score":"s","VirusLevel":1e300,"SpeedLevel":1,"Is6TypesEnabled":0})", PersistErrorCode::NotRecord},
        {R"({"Score":"s","VirusLevel":5,"SpeedLevel":4,"Is6TypesEnabled":0})", PersistErrorCode::NotRecord},
        {R"({"Score":"s","VirusLevel":5,"SpeedLevel":1,"Is6TypesEnabled":2})", PersistErrorCode::NotRecord},
        {R"({"Score":"s","VirusLevel":5,"SpeedLevel":1,"Is6TypesEnabled":true})", PersistErrorCode::NotRecord},
        {R"({"Score":"s","VirusLevel":5,"SpeedLevel":1})", PersistErrorCode::NotRecord},
    };
    for (const auto& [json, code] : cases) {
        const Outcome<SaveGame> save = SaveGame::FromJson(json);
        ASSERT_FALSE(save.ok()) << json;
        EXPECT_EQ(save.error().code, code) << json;
    }
}

TEST(SaveGame, SaveTextRoundTripsAndReadsEarlierBuilds) {
    // The score is encrypted first and stored as a string in the record, and ToSaveText then
    // encrypts the record around it.
    const SaveGame save{SavedScore::Encrypt(4321, kPassword).value(), 19, 2, 0};
    const Outcome<std::optional<SaveGame>> back = SaveGame::FromSaveText(save.ToSaveText(kPassword).value(), kPassword);
    // The outer result tells whether reading worked, the optional inside it whether there was a
    // save; both have to hold before the record is used.
    ASSERT_TRUE(back.ok() && back.value().has_value());
    EXPECT_EQ(*back.value(), save);
    EXPECT_EQ(SavedScore::Decrypt(back.value()->Score, kPassword).value(), 4321);

    const Outcome<std::optional<SaveGame>> earlier = SaveGame::FromSaveText(kEarlierSaveGame, kPassword);
    ASSERT_TRUE(earlier.ok()) << earlier.error().message;
    ASSERT_TRUE(earlier.value().has_value());
    EXPECT_EQ(earlier.value()->VirusLevel, 7.0f);
    EXPECT_EQ(earlier.value()->SpeedLevel, 2);
    EXPECT_EQ(earlier.value()->Is6TypesEnabled, 0);
    EXPECT_EQ(SavedScore::Decrypt(earlier.value()->Score, kPassword).value(), 1234);
}

TEST(SaveGame, NoSaveMarkerIsNoSaveAndNeverReachesTheCipher) {
    // Both texts are good results without a save in them, so a caller must test the optional and
    // not just ok().
    for (const char* text : {"NoData", ""}) {
        const Outcome<std::optional<SaveGame>> save = SaveGame::FromSaveText(text, kPassword);
        ASSERT_TRUE(save.ok()) << text;
        EXPECT_FALSE(save.value().has_value()) << text;
    }
    // Handed to the cipher, the marker would be an error, not "no save".
    EXPECT_FALSE(SaveTextCipher::Decrypt(NoSaveMarker::kText, kPassword).ok());
    EXPECT_TRUE(NoSaveMarker::Is("NoData"));
    EXPECT_FALSE(NoSaveMarker::Is("nodata"));
}

TEST(SaveGame, SaveTextThatDecryptsToSomethingElseFails) {
    // Password and cipher text are right here; it is the decrypted content that does not parse.
    const std::string notJson = SaveTextCipher::Encrypt("hello", kPassword).value();
    EXPECT_EQ(SaveGame::FromSaveText(notJson, kPassword).error().code, PersistErrorCode::NotJson);
    const std::string userData = UserData{"1", "n", "", "01/01/2020 00:00:00"}.ToSaveText(kPassword).value();
    // A user record decrypts and parses, but it lacks the members of a SaveGame, so the shape
    // check is what stops it.
    EXPECT_EQ(SaveGame::FromSaveText(userData, kPassword).error().code, PersistErrorCode::NotRecord);
    // A wrong password is noticed through the padding of the decrypted text. Fixture and password
    // are both fixed, so the outcome is the same on each run.
    EXPECT_EQ(SaveGame::FromSaveText(kEarlierSaveGame, "Other").error().code, PersistErrorCode::BadPadding);
}

TEST(SavedScore, OnlyPlainDecimalDigitsInInt32Count) {
    // 2147483647 is the largest int32_t, and one more is refused instead of wrapping to a negative
    // score. Leading zeros are fine, so "0042" is 42, but signs, spaces and letters are not.
    const std::pair<const char*, std::optional<int32_t>> cases[] = {
        {"0", 0},          {"1234", 1234},       {"0042", 42},          {"2147483647", 2147483647},
        {"", std::nullopt}, {"2147483648", std::nullopt}, {"-1", std::nullopt}, {"+1", std::nullopt},
        {" 1", std::nullopt}, {"1 ", std::nullopt}, {"12a", std::nullopt}, {"99999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(SavedScore::ParseDigits(text), expected) << text;

    const std::string notDigits = SaveTextCipher::Encrypt("12x", kPassword).value();
    // The text decrypts well, so the fault is reported as a bad score and not as a cipher error.
    EXPECT_EQ(SavedScore::Decrypt(notDigits, kPassword).error().code, PersistErrorCode::BadScore);
    // Four Base64 characters carry three bytes, so 128 of them stand for at most 96 bytes. This is
    // the longest score there is, with ten digits.
    EXPECT_EQ(SavedScore::Encrypt(2147483647, kPassword).value().size(), 128u);
}

TEST(UserData, RoundTripsInOrderAndReadsEarlierBuilds) {
    // The earlier build's fixture is compared with this same record further down, so these values
    // cannot be changed on their own.
    const UserData user{"98765", "Zoë", "", "31/12/2025 23:59:58"};
    EXPECT_EQ(user.ToJson(),
              "{\n"
              "    \"HighScore\": \"98765\",\n"
              "    \"UserName\": \"Zoë\",\n"
              "    \"UserPhoto\": \"\",\n"
              "    \"SaveDate\": \"31/12/2025 23:59:58\"\n"
              "}");
    // Unlike SaveGame, the result holds the record directly, with no optional for "no save".
    EXPECT_EQ(UserData::FromSaveText(user.ToSaveText(kPassword).value(), kPassword).value(), user);

    const Outcome<UserData> earlier = UserData::FromSaveText(kEarlierUserData, kPassword);
    ASSERT_TRUE(earlier.ok()) << earlier.error().message;
    EXPECT_EQ(earlier.value(), user);
    EXPECT_FALSE(earlier.value().HasPhoto());
}

TEST(UserData, ReaderTakesMembersByNameAndRefusesOtherShapes) {
    // The unknown member Level is ignored. "d" is accepted as SaveDate, so the reader checks that
    // it is a string and not that it is a date.
    const Outcome<UserData> extra = UserData::FromJson(
        R"({"SaveDate":"d","UserPhoto":"/9j/","UserName":"n","HighScore":"5","Level":3})");
    ASSERT_TRUE(extra.ok());
    EXPECT_EQ(extra.value(), (UserData{"5", "n", "/9j/", "d"}));
    EXPECT_TRUE(extra.value().HasPhoto());

    // In turn: HighScore missing, HighScore as a number, UserName null, and an array. A null is
    // not read as an empty name.
    for (const char* json : {R"({"UserName":"n","UserPhoto":"","SaveDate":"d"})",
                             R"({"HighScore":5,"UserName":"n","UserPhoto":"","SaveDate":"d"})",
                             R"({"HighScore":"5","UserName":null,"UserPhoto":"","SaveDate":"d"})", "[\"x\"]"}) {
        EXPECT_FALSE(UserData::FromJson(json).ok()) << json;
    }
}

}  // namespace
