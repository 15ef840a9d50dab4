/*
 * Tests the file layer on a real folder: writing, reading, deleting and clearing up after
 * interrupted writes. A write goes to a temporary file beside the target and is then renamed over
 * it, so a failure before the rename leaves the old content whole. Tests that must end or restrict
 * a process do so in a child made by InChild. The child's memory is its own, so results come back
 * as an exit status, through a pipe or as files in the folder.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/engine/Files.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::Files;
using engine::LogLevel;

struct Captured {
    std::vector<std::string> lines;
    // The sink points back at this object, so the object must stay in place for as long as a Files
    // uses it. Each line is copied, since a view need not outlive the call.
    engine::LogSink Sink() {
        return [this](LogLevel, std::string_view line) { lines.emplace_back(line); };
    }
};

// Runs `body` in a child process and returns its exit status; the child's
// crash or exit cannot touch the test process's state.
template <typename Body>
int InChild(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Once body returns, the child has to leave through _exit. Going back up the stack would
        // run the test's TempFolder destructor in the child and delete the folder the parent is
        // still using.
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // This is the raw status from waitpid, to be read with WIFEXITED and WEXITSTATUS, and not the
    // exit code itself.
    return status;
}

TEST(Files, WriteReadReplaceDelete) {
    testsupport::TempFolder dir;
    Files files(engine::SilentLogSink());
    const std::string path = dir.File("SaveData_x");
    EXPECT_FALSE(files.Exists(path));
    EXPECT_FALSE(files.ReadAllText(path));

    ASSERT_TRUE(files.WriteAllText(path, "first"));
    EXPECT_EQ(files.ReadAllText(path), "first");
    // The length 7 counts the zero byte in the middle, so a write or read that stopped at it would
    // be noticed.
    ASSERT_TRUE(files.WriteAllText(path, std::string("se\0cond", 7)));
    EXPECT_EQ(files.ReadAllText(path), std::string("se\0cond", 7));
    EXPECT_EQ(dir.EntryCount(), 1u) << "no temporary file left behind";

    EXPECT_TRUE(files.Delete(path));
    EXPECT_FALSE(files.Exists(path));
    EXPECT_TRUE(files.Delete(path)) << "deleting a missing file is not a failure";
}

TEST(Files, EmptyFileExistsAndFolderDoesNot) {
    testsupport::TempFolder dir;
    Files files(engine::SilentLogSink());
    testsupport::PutFile(dir.File("FirstRun"), "");
    EXPECT_TRUE(files.Exists(dir.File("FirstRun")));
    EXPECT_EQ(files.ReadAllText(dir.File("FirstRun")), "");
    EXPECT_FALSE(files.Exists(dir.path()));
}

TEST(Files, CrashBeforeRenameLeavesOldFileWhole) {
    testsupport::TempFolder dir;
    const std::string path = dir.File("SaveData_x");
    testsupport::PutFile(path, "old save");
    const int status = InChild([&] {
        Files files(engine::SilentLogSink());
        // At this point the temporary file exists but has not taken the target's name, so leaving
        // here is the worst moment for a crash.
        files.SetBeforeRenameHook([](const std::string&) { ::_exit(42); });  // the power goes out here
        files.WriteAllText(path, std::string(100000, 'n'));
    });
    ASSERT_TRUE(WIFEXITED(status));
    // InChild exits with 0 when body simply returns, so 42 can come from the hook alone.
    ASSERT_EQ(WEXITSTATUS(status), 42) << "the hook must have run";
    EXPECT_EQ(testsupport::SlurpFile(path), "old save");

    // The stray temporary file of the crash does not get in the next write's way.
    Files files(engine::SilentLogSink());
    EXPECT_TRUE(files.WriteAllText(path, "new save"));
    EXPECT_EQ(testsupport::SlurpFile(path), "new save");
}

TEST(Files, FullDiskKeepsOldFileAndLogsOnce) {
    testsupport::TempFolder dir;
    const std::string path = dir.File("UserData_x");
    testsupport::PutFile(path, "old profile");
    // The pipe is opened before the fork so that both processes hold it. Two bytes fit in its
    // buffer, so the child can write them and exit before the parent reads.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const int status = InChild([&] {
        // A file size limit is a full disk as far as write() can tell.
        ::signal(SIGXFSZ, SIG_IGN);
        // The write below is 1048576 bytes against a limit of 4096, so it breaks off partway. With
        // SIGXFSZ ignored, write() returns an error; otherwise the signal would kill the child
        // before it could report.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Captured log;
        Files files(log.Sink());
        const bool ok = files.WriteAllText(path, std::string(1 << 20, 'x'));
        // One character for each fact: success as 1 or 0, then the number of log lines as a digit,
        // which works up to nine.
        const char report[2] = {ok ? '1' : '0', static_cast<char>('0' + log.lines.size())};
        (void)!::write(pipeFds[1], report, 2);
    });
    ASSERT_TRUE(WIFEXITED(status));
    char report[2] = {};
    ASSERT_EQ(::read(pipeFds[0], report, 2), 2);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    EXPECT_EQ(report[0], '0') << "the write must report failure";
    EXPECT_EQ(report[1], '1') << "exactly one log line";
    EXPECT_EQ(testsupport::SlurpFile(path), "old profile");
    EXPECT_EQ(dir.EntryCount(), 1u) << "the partial temporary file is removed";
}

TEST(Files, WriteIntoMissingFolderFailsWithOneWarning) {
    testsupport::TempFolder dir;
    Captured log;
    Files files(log.Sink());
    EXPECT_FALSE(files.WriteAllText(dir.File("no/such/folder/file"), "x"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("no/such/folder/file"), std::string::npos);
}

// Sets a file's last change `seconds` into the past (the link itself for a link).
void Age(const std::string& path, int seconds) {
    const timespec then{std::time(nullptr) - seconds, 0};
    const timespec times[2] = {then, then};
    // A failed ASSERT leaves just this function, and the calling test goes on.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(Files, TemporaryNamesAreTheWritesOwnPatternOnly) {
    // A match needs a target name in front, ".tmp-" in lower case and exactly six letters or
    // digits. nullptr marks the names that miss this, with five or seven characters, an
    // underscore, no target, capitals or no ending at all.
    const std::pair<const char*, const char*> cases[] = {
        {"SaveData_x.tmp-Ab12Z9", "SaveData_x"}, {"Preferences.json.tmp-000000", "Preferences.json"},
        {"SaveData_x.tmp-Ab12Z", nullptr},       {"SaveData_x.tmp-Ab12Z90", nullptr},
        {"SaveData_x.tmp-Ab_2Z9", nullptr},      {".tmp-Ab12Z9", nullptr},
        {"SaveData_x.TMP-Ab12Z9", nullptr},      {"SaveData_x", nullptr},
    };
    for (const auto& [name, target] : cases) {
        const std::optional<std::string_view> got = Files::TemporaryTarget(name);
        if (target)
            EXPECT_EQ(got, std::string_view(target)) << name;
        else
            EXPECT_FALSE(got) << name;
    }
}

TEST(Files, StaleTemporariesOfOurFilesAreRemovedAndNothingElse) {
    testsupport::TempFolder dir;
    const std::string save = dir.File("SaveData_x");
    testsupport::PutFile(save, "old save");
    // A write cut off by a kill, as it really happens.
    const int status = InChild([&] {
        Files files(engine::SilentLogSink());
        files.SetBeforeRenameHook([](const std::string&) { ::_exit(42); });
        files.WriteAllText(save, "new save");
    });
    ASSERT_TRUE(WIFEXITED(status));
    // The ending of the temporary name is not known beforehand, so the folder is searched: it
    // holds the save and one other file, the left-over.
    std::string leftOver;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename() != "SaveData_x") leftOver = entry.path().filename().string();
    ASSERT_TRUE(Files::TemporaryTarget(leftOver)) << leftOver;
    // 120 seconds is past the limit of 60 used below, so this file is due for removal.
    Age(dir.File(leftOver), 120);

    struct Entry {
        const char* name;
        int ageSeconds;
        bool kept;
    };
    // Removal needs three things: the write's name pattern, a target the filter accepts and an age
    // over the limit. Each kept entry here misses one of them.
    const Entry entries[] = {
        {"UserData_x.tmp-aaaaaa", 3600, false},   // an older left-over
        {"SaveData_y.tmp-bbbbbb", 5, true},       // another copy of the game may be writing it now
        {"Notes.txt.tmp-cccccc", 3600, true},     // not a file of ours
        {"SaveData_x.tmp-dd", 3600, true},        // not the write's pattern
        {"SaveData_x.old", 3600, true},
    };
    for (const Entry& e : entries) {
        testsupport::PutFile(dir.File(e.name), "x");
        // The age is set after the content, because writing the file would set its time to now
        // again.
        Age(dir.File(e.name), e.ageSeconds);
    }
    // Neither a folder nor a link (nor what it points at) is ever removed.
    std::filesystem::create_directory(dir.File("SaveData_z.tmp-eeeeee"));
    // The folder and the link below have a fitting name and age, so their kind alone must keep
    // them.
    Age(dir.File("SaveData_z.tmp-eeeeee"), 3600);
    std::filesystem::create_symlink(save, dir.File("SaveData_w.tmp-ffffff"));
    Age(dir.File("SaveData_w.tmp-ffffff"), 3600);

    Files files(engine::SilentLogSink());
    // Both prefixes are nine characters long. substr from 0 gives what there is of a shorter name,
    // which then compares unequal and does not throw.
    const auto ours = [](std::string_view file) { return file.substr(0, 9) == "SaveData_" || file.substr(0, 9) == "UserData_"; };
    // The two are the left-over of the killed write and UserData_x.tmp-aaaaaa.
    EXPECT_EQ(files.RemoveStaleTemporaries(dir.path(), std::chrono::seconds(60), ours), 2);
    EXPECT_FALSE(std::filesystem::exists(dir.File(leftOver)));
    for (const Entry& e : entries) EXPECT_EQ(std::filesystem::exists(dir.File(e.name)), e.kept) << e.name;
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("SaveData_z.tmp-eeeeee")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("SaveData_w.tmp-ffffff")));
    EXPECT_EQ(testsupport::SlurpFile(save), "old save");
    // A missing folder means nothing to remove, not a failure.
    EXPECT_EQ(files.RemoveStaleTemporaries(dir.File("missing"), std::chrono::seconds(60), ours), 0);
}

}  // namespace
