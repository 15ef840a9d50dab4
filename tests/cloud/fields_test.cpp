// The public fields every player reads (HighScore, username, photo) and the
// storage quota of a record: anything the game would not write is refused
// with InvalidValue and changes nothing, on both stores.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <random>

#include "cloud/social/AvatarImage.h"
#include "cloud/tree/DbErrors.h"
#include "support/StoreParam.h"

namespace cloudtest {
namespace {

namespace de = cloud::db_error;
using nlohmann::json;

// Standard Base64 with '=' padding: each three bytes become four letters, and a rest of one or two
// bytes is filled up to four. "Ma" gives "TWE=" and "M" gives "TQ==".
std::string Base64(const std::string& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Adding to i instead of subtracting from size() keeps the unsigned arithmetic from wrapping
    // on strings shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The cast through uint8_t matters where char is signed: a byte 0xFF would otherwise widen
        // to 0xFFFFFFFF and overwrite the bits of its neighbours.
        uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += abc[(v >> s) & 63];
    }
    if (i < bytes.size()) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        // With two bytes left the third letter carries the last four bits of the second byte; with
        // one left there is nothing for it to carry, so it is padding.
        out += i + 1 < bytes.size() ? abc[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The worst 128 x 128 picture for a JPEG encoder: noise at full quality.
std::string NoiseJpeg() {
    std::vector<unsigned char> rgb(128 * 128 * 3);
    // The fixed seed gives the same noise, and so the same picture size, on each run.
    std::mt19937 rng(7);
    for (auto& b : rgb) b = static_cast<unsigned char>(rng());
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // A pitch of 0 means tightly packed rows. With out null and size 0 the library allocates the
    // buffer itself, so tjFree has to release it; TJSAMP_444 keeps the colour noise at full
    // resolution.
    tjCompress2(tj, rgb.data(), 128, 0, 128, TJPF_RGB, &out, &size, TJSAMP_444, 100, 0);
    std::string jpeg(reinterpret_cast<char*>(out), size);
    tjFree(out);
    tjDestroy(tj);
    return jpeg;
}

class FieldsTest : public StoreTest {};

TEST_P(FieldsTest, PublicFieldsTakeOnlyWhatTheGameWrites) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto u = SignUp(s, "ann@example.com");
    const std::string rec = "/v1/db/users/" + u.uid;
    const json before = {{"HighScore", 120}, {"username", "ann"}, {"photo", Base64(*cloud::AvatarJpeg("ann", 128))}};
    ASSERT_EQ(s.Call("PUT", rec, before.dump(), u.idToken).status, 200);

    // Only the eight signature bytes are those of a PNG; the zeros after them are no picture. The
    // case below expects it to be accepted, so a photo need not decode to pass.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, '\0');
    // It opens like a JPEG, so its size is what sets it apart from an accepted photo: 131076
    // bytes, or 174768 letters once encoded.
    const std::string bigJpeg = std::string("\xff\xd8\xff\xe0", 4) + std::string(128 * 1024, 'j');
    struct Case {
        const char* what;
        std::string path;  // below the record
        json value;
        bool accepted;
    };
    // The score cases bracket the signed 32-bit range: 2147483647 passes and 2147483648 does not,
    // nor does anything below zero. A name of 257 bytes is refused, while 64 two-byte letters, 128
    // bytes, fit. A null value is sent as JSON null, which deletes the field.
    const Case cases[] = {
        {"score an object", "HighScore", {{"x", 1}}, false},
        {"score a string", "HighScore", "0", false},
        {"score a boolean", "HighScore", true, false},
        {"score huge", "HighScore", 1e308, false},
        {"score a fraction", "HighScore", 1.5, false},
        {"score negative", "HighScore", -1, false},
        {"score past 32 bits", "HighScore", 2147483648LL, false},
        {"score a list", "HighScore", json::array({1}), false},
        {"something below the score", "HighScore/x", 1, false},
        {"a record with a bad score", "", {{"HighScore", "9999999"}, {"username", "ann"}}, false},
        {"name a number", "username", 5, false},
        {"name an object", "username", {{"a", "b"}}, false},
        {"name too long", "username", std::string(257, 'n'), false},
        {"photo not Base64", "photo", "not a picture!", false},
        {"photo Base64 text", "photo", Base64("hello, world"), false},
        {"photo too large", "photo", Base64(bigJpeg), false},
        {"photos below photo", "photo/1", Base64(*cloud::AvatarJpeg("x", 128)), false},
        {"photo a number", "photo", 1, false},
        // What the game itself writes.
        {"score zero", "HighScore", 0, true},
        {"score at the top", "HighScore", 2147483647, true},
        {"name of 64 two-byte letters", "username", [] { std::string n; for (int i = 0; i < 64; ++i) n += "\xc3\xa9"; return n; }(), true},
        {"name empty", "username", "", true},
        {"the worst 128 x 128 JPEG", "photo", Base64(NoiseJpeg()), true},
        {"a PNG", "photo", Base64(png), true},
        {"a whole record", "", {{"HighScore", 7}, {"username", "bo"}, {"save", "S"}}, true},
        {"deleting the score", "HighScore", nullptr, true},
        {"the save is not checked", "save", {{"x", 1}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Start each case from the same record.
        ASSERT_EQ(s.Call("PUT", rec, before.dump(), u.idToken).status, 200);
        // An empty path replaces the whole record, so its fields are checked together; otherwise a
        // single field, or something below it, is written.
        auto target = c.path.empty() ? rec : rec + "/" + c.path;
        auto ans = s.Call("PUT", target, c.value.dump(), u.idToken);
        if (c.accepted) {
            EXPECT_EQ(ans.status, 200) << ans.raw.substr(0, 200);
        } else {
            EXPECT_EQ(ans.status, 400);
            EXPECT_EQ(ans.code(), de::kInvalidValue) << ans.raw.substr(0, 200);
            // Comparing the whole record also catches a refused write that stored part of its
            // data, such as the good username beside a bad score.
            EXPECT_EQ(s.Call("GET", rec, "", u.idToken).body, before);
        }
    }
}

TEST_P(FieldsTest, ARecordHasAStorageQuotaAndTheScoreboardStaysSmall) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto u = SignUp(s, "ann@example.com");
    auto other = SignUp(s, "bob@example.com");
    const std::string rec = "/v1/db/users/" + u.uid;
    // Two chunks make 800 KiB and fit; a third makes 1200 KiB and does not, so the quota lies
    // between the two.
    const json chunk = std::string(400 * 1024, 'q');
    ASSERT_EQ(s.Call("PUT", rec, json{{"HighScore", 5}, {"username", "ann"}}.dump(), u.idToken).status, 200);
    EXPECT_EQ(s.Call("PUT", rec + "/save", chunk.dump(), u.idToken).status, 200);
    EXPECT_EQ(s.Call("PUT", rec + "/save2", chunk.dump(), u.idToken).status, 200);
    auto over = s.Call("PUT", rec + "/save3", chunk.dump(), u.idToken);  // 1.2 MiB in all
    EXPECT_EQ(over.status, 400);
    EXPECT_EQ(over.code(), de::kInvalidValue);
    // A path that holds nothing reads as JSON null, which shows the refused chunk left no trace.
    EXPECT_EQ(s.Call("GET", rec + "/save3", "", u.idToken).body, nullptr);
    // The quota is of what the record holds after the write, so a replacement fits.
    EXPECT_EQ(s.Call("PUT", rec + "/save2", chunk.dump(), u.idToken).status, 200);
    // Shrinking save2 frees its 400 KiB, so the save3 refused above now fits beside save.
    EXPECT_EQ(s.Call("PUT", rec + "/save2", "\"small\"", u.idToken).status, 200);
    EXPECT_EQ(s.Call("PUT", rec + "/save3", chunk.dump(), u.idToken).status, 200);
    // Other players see only the small public fields, however much is stored.
    auto board = s.Call("GET", "/v1/scoreboard?orderBy=%22HighScore%22&top=10&uid=" + other.uid, "", other.idToken);
    ASSERT_EQ(board.status, 200);
    // Exact equality proves that save and save3, stored in the same record, are left out of the
    // row.
    EXPECT_EQ(board.body["top"][0]["value"], json({{"HighScore", 5}, {"username", "ann"}}));
    EXPECT_LT(board.raw.size(), 1024u);
}

PF_STORE_SUITE(FieldsTest);

}  // namespace
}  // namespace cloudtest
