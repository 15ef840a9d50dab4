/*
 * Drives the save tool through its Encrypt, Decrypt and Show calls, comparing whole outputs where
 * they are fixed. Successful output ends in a line break and input may end in one, so the output
 * of one call can be fed straight into another. Failures must leave the output empty and put a
 * single line in the error.
 */
#include <gtest/gtest.h>

#include "EarlierBuildFixtures.h"
#include "SaveTool.h"

namespace {

const SaveTool kTool("MintHarbor");

TEST(SaveTool, EncryptThenDecryptDropsOneLineBreakAndAddsOne) {
    const ToolResult sealed = kTool.Encrypt("1234\n");
    ASSERT_TRUE(sealed.ok) << sealed.error;
    // The line break of the input is not encrypted. "1234" fits one padded block, so 96 bytes
    // become 128 characters, plus the one added at the end.
    EXPECT_EQ(sealed.output.size(), 129u) << "128 characters and a line break";
    const ToolResult plain = kTool.Decrypt(sealed.output);
    ASSERT_TRUE(plain.ok) << plain.error;
    EXPECT_EQ(plain.output, "1234\n");
    EXPECT_EQ(kTool.Decrypt(std::string(kEarlierScore) + "\r\n").output, "1234\n");
}

TEST(SaveTool, ShowDecryptsTheScoreToo) {
    const ToolResult shown = kTool.Show(kEarlierSaveGame);
    ASSERT_TRUE(shown.ok) << shown.error;
    EXPECT_EQ(shown.output,
              "{\n    \"Score\": \"1234\",\n    \"VirusLevel\": 7.0,\n    \"SpeedLevel\": 2,\n"
              "    \"Is6TypesEnabled\": 0\n}\n");
    const ToolResult user = kTool.Show(kEarlierUserData);
    ASSERT_TRUE(user.ok) << user.error;
    EXPECT_NE(user.output.find("\"UserName\": \"Zoë\""), std::string::npos);
    // "NoData" is accepted by Show, though Decrypt refuses the same word in the next test.
    EXPECT_TRUE(kTool.Show("NoData\n").ok);
}

TEST(SaveTool, FailuresAreOneLine) {
    const ToolResult cases[] = {
        kTool.Decrypt("garbage"),
        kTool.Decrypt("NoData"),
        SaveTool("Wrong").Show(kEarlierSaveGame),
        kTool.Show(kEarlierScore),  // decrypts, but to "1234": no record
        kTool.Show(kTool.Encrypt(R"({"Score":"x","VirusLevel":1,"SpeedLevel":1,"Is6TypesEnabled":0})").output),
    };
    for (const ToolResult& r : cases) {
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.output.empty());
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
}

}  // namespace
