// The pillfall program from outside: exit codes, messages, same flags same bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

struct Result {
    int code;
    std::string out;
};

// Runs the game binary with the given arguments (the tests own them) and collects its output.
Result RunGame(const std::string& args) {
    const std::string cmd = std::string("'") + PILLFALL_BINARY + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {-1, ""};
    std::string out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string TempFile(const std::string& name, const std::string& text) {
    const auto path = std::filesystem::temp_directory_path() / ("pillfall-cli-" + name);
    std::ofstream(path) << text;
    return path.string();
}

}  // namespace

TEST(Cli, BadInputIsOneLineAndExitCodeTwo) {
    const std::string shortLayout = TempFile("short.txt", "........\n");
    const std::string badScript = TempFile("bad.txt", "5 fly\n");
    const std::pair<std::string, std::string> cases[] = {
        {"--headless --frobnicate", "frobnicate"},
        {"--headless --speed x", "speed"},
        {"--headless --layout /nonexistent/file", "cannot read '/nonexistent/file'"},
        {"--headless --layout " + shortLayout, "layout: 1 lines, expected 16"},
        {"--headless --pills RX", "pills: entry 1"},
        {"--headless --input " + badScript, "input script line 1: unknown action 'fly'"},
        {"--headless --dt 5", "dt"},
    };
    for (const auto& [args, want] : cases) {
        const Result r = RunGame(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.out.find(want), std::string::npos) << args << "\n" << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
}

TEST(Cli, SameFlagsSameStateByteForByte) {
    const std::string args = "--headless --level 7 --speed 3 --six-colours --seed 12 --autoplay --frames 1500";
    const Result a = RunGame(args), b = RunGame(args);
    ASSERT_EQ(a.code, 0) << a.out;
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out.find("\"frame\": 1500"), std::string::npos);
    const auto out = std::filesystem::temp_directory_path() / "pillfall-cli-state.json";
    std::filesystem::remove(out);
    const Result c = RunGame(args + " --state-out " + out.string());
    EXPECT_EQ(c.code, 0);
    EXPECT_EQ(c.out, "");
    std::ifstream in(out);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, a.out);
}

TEST(Cli, RecordedRunReplays) {
    const auto rec = std::filesystem::temp_directory_path() / "pillfall-cli-rec.txt";
    const Result played = RunGame("--headless --level 3 --seed 9 --autoplay --frames 2000 --record " + rec.string());
    ASSERT_EQ(played.code, 0);
    const Result replayed = RunGame("--headless --level 3 --seed 9 --frames 2000 --input " + rec.string());
    EXPECT_EQ(played.out, replayed.out);
}
