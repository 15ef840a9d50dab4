#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempFolder.h"
#include "platform/engine/Files.h"

namespace {

using engine::Files;
using engine::LogLevel;

struct Captured {
    std::vector<std::string> lines;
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
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST(Files, WriteReadReplaceDelete) {
    TempFolder dir;
    Files files(engine::SilentLogSink());
    const std::string path = dir.File("SaveData_x");
    EXPECT_FALSE(files.Exists(path));
    EXPECT_FALSE(files.ReadAllText(path));

    ASSERT_TRUE(files.WriteAllText(path, "first"));
    EXPECT_EQ(files.ReadAllText(path), "first");
    ASSERT_TRUE(files.WriteAllText(path, std::string("se\0cond", 7)));
    EXPECT_EQ(files.ReadAllText(path), std::string("se\0cond", 7));
    EXPECT_EQ(dir.EntryCount(), 1u) << "no temporary file left behind";

    EXPECT_TRUE(files.Delete(path));
    EXPECT_FALSE(files.Exists(path));
    EXPECT_TRUE(files.Delete(path)) << "deleting a missing file is not a failure";
}

TEST(Files, EmptyFileExistsAndFolderDoesNot) {
    TempFolder dir;
    Files files(engine::SilentLogSink());
    TempFolder::Put(dir.File("FirstRun"), "");
    EXPECT_TRUE(files.Exists(dir.File("FirstRun")));
    EXPECT_EQ(files.ReadAllText(dir.File("FirstRun")), "");
    EXPECT_FALSE(files.Exists(dir.path()));
}

TEST(Files, CrashBeforeRenameLeavesOldFileWhole) {
    TempFolder dir;
    const std::string path = dir.File("SaveData_x");
    TempFolder::Put(path, "old save");
    const int status = InChild([&] {
        Files files(engine::SilentLogSink());
        files.SetBeforeRenameHook([](const std::string&) { ::_exit(42); });  // the power goes out here
        files.WriteAllText(path, std::string(100000, 'n'));
    });
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 42) << "the hook must have run";
    EXPECT_EQ(TempFolder::Slurp(path), "old save");

    // The stray temporary file of the crash does not get in the next write's way.
    Files files(engine::SilentLogSink());
    EXPECT_TRUE(files.WriteAllText(path, "new save"));
    EXPECT_EQ(TempFolder::Slurp(path), "new save");
}

TEST(Files, FullDiskKeepsOldFileAndLogsOnce) {
    TempFolder dir;
    const std::string path = dir.File("UserData_x");
    TempFolder::Put(path, "old profile");
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const int status = InChild([&] {
        // A file size limit is a full disk as far as write() can tell.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Captured log;
        Files files(log.Sink());
        const bool ok = files.WriteAllText(path, std::string(1 << 20, 'x'));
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
    EXPECT_EQ(TempFolder::Slurp(path), "old profile");
    EXPECT_EQ(dir.EntryCount(), 1u) << "the partial temporary file is removed";
}

TEST(Files, WriteIntoMissingFolderFailsWithOneWarning) {
    TempFolder dir;
    Captured log;
    Files files(log.Sink());
    EXPECT_FALSE(files.WriteAllText(dir.File("no/such/folder/file"), "x"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("no/such/folder/file"), std::string::npos);
}

}  // namespace
