// A save cut off by a crash leaves its temporary file in the data folder;
// the next start clears the old ones away and keeps everything else.
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>

#include "Scripts/persistence/SaveFileNames.h"
#include "StartSceneFixture.h"

namespace starttest {
namespace {

void PutAged(const std::string& path, int seconds) {
    std::ofstream(path) << "cut off";
    const timespec then{std::time(nullptr) - seconds, 0};
    const timespec times[2] = {then, then};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

class LeftOverFiles : public StartSceneTest {};

TEST_F(LeftOverFiles, TheGameStartRemovesItsOwnStaleTemporariesOnly) {
    const std::string signedOut = folder.path() + std::string(SaveFileNames::kSignedOutSave);
    PutAged(signedOut + ".tmp-Qw3rt9", 600);
    PutAged(folder.path() + "/Preferences.json.tmp-a1b2c3", 600);
    PutAged(signedOut + ".tmp-Zx9cv8", 2);   // being written by another copy right now
    PutAged(folder.path() + "/Photo.png.tmp-a1b2c3", 600);
    Launch();
    EXPECT_FALSE(std::filesystem::exists(signedOut + ".tmp-Qw3rt9"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/Preferences.json.tmp-a1b2c3"));
    EXPECT_TRUE(std::filesystem::exists(signedOut + ".tmp-Zx9cv8"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/Photo.png.tmp-a1b2c3"));
}

}  // namespace
}  // namespace starttest
