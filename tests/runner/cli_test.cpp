// The pillfall program from outside: exit codes, messages, same flags same bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "Scripts/persistence/SaveGame.h"
#include "Scripts/persistence/SavedScore.h"
#include "tests/support/ShellRun.h"
#include "tests/support/TempFolder.h"

namespace {

using Result = testsupport::ShellResult;
using testsupport::RunShell;

// The program path is quoted so that spaces in it survive, while the arguments are left for the
// shell to split. Standard error is folded into the output, so `out` holds both messages and
// state.
Result RunGame(const std::string& args) { return RunShell(std::string("'") + PILLFALL_BINARY + "' " + args + " 2>&1"); }

struct SplitResult {
    int code;
    std::string out, err;
};

// The program's one scratch folder (every test runs in a process of its own),
// removed when it ends; each test names its own files in it.
std::filesystem::path Scratch() {
    // Made on first use and kept until the process ends, so every call in a test gets the same
    // folder.
    static const testsupport::TempFolder folder("cli");
    return folder.path();
}

// The same with standard error apart, and `env` (VAR=value ...) before the program.
SplitResult RunGameApart(const std::string& env, const std::string& args) {
    // The name is fixed, so the file is read and removed within the call and cannot be mistaken
    // for the output of a later run.
    const auto errFile = Scratch() / "stderr";
    // Going through the env program lets `env` hold its options too, such as "-u NAME" to unset a
    // variable, and not just assignments.
    const Result r = RunShell((env.empty() ? "" : "env " + env + " ") + "'" + PILLFALL_BINARY + "' " + args + " 2>'" +
                              errFile.string() + "'");
    std::ifstream in(errFile);
    std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(errFile);
    return {r.code, r.out, err};
}

// Replaces a file of the same name. The stream is a temporary, so it is flushed and closed at the
// end of its statement and the program can read the whole text once the path is returned.
std::string TempFile(const std::string& name, const std::string& text) {
    const auto path = Scratch() / name;
    std::ofstream(path) << text;
    return path.string();
}

}  // namespace

TEST(Cli, BadInputIsOneLineAndExitCodeTwo) {
    const std::string shortLayout = TempFile("short.txt", "........\n");
    const std::string badScript = TempFile("bad.txt", "5 fly\n");
    // Each case pairs the arguments with a piece of text the message must contain. The two /tmp
    // cases matter because opening a folder can succeed where reading it fails.
    const std::pair<std::string, std::string> cases[] = {
        {"--headless --frobnicate", "frobnicate"},
        {"--headless --speed x", "speed"},
        {"--headless --layout /nonexistent/file", "cannot read '/nonexistent/file'"},
        {"--headless --layout " + shortLayout, "layout: 1 lines, expected 16"},
        {"--headless --pills RX", "pills: entry 1"},
        {"--headless --input " + badScript, "input script line 1: unknown action 'fly'"},
        {"--headless --dt 5", "dt"},
        {"--headless --layout /tmp", "cannot read '/tmp': it is a folder, not a file"},
        {"--headless --input /tmp", "cannot read '/tmp': it is a folder, not a file"},
    };
    for (const auto& [args, want] : cases) {
        const Result r = RunGame(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.out.find(want), std::string::npos) << args << "\n" << r.out;
        // Exactly one newline over both streams means that neither a usage text nor a state was
        // printed beside the message.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
}

TEST(Cli, TheScoresFlagSetsTheEmbeddedBoardAndNeedsItsVerifier) {
    // The cases cover an unknown mode, a verifier that is missing or is a folder, and flags that
    // contradict each other: --scores sets up the embedded service, so it cannot go with the cloud
    // turned off or with a service elsewhere.
    const std::pair<std::string, std::string> refused[] = {
        {"--headless --scores nope", "scores"},
        {"--headless --scores verified --verifier /nonexistent/pillfall-verify", "no verifier program at /nonexistent/pillfall-verify"},
        {"--headless --scores verified --verifier /tmp", "no verifier program at /tmp"},
        {"--headless --scores verified --cloud off", "--scores sets the embedded service's board"},
        {"--headless --scores open --cloud http://127.0.0.1:9", "--scores sets the embedded service's board"},
        {"--headless --verifier " + std::string(PILLFALL_VERIFY_BINARY), "--verifier is for --scores verified"},
    };
    for (const auto& [args, want] : refused) {
        const Result r = RunGame(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.out.find(want), std::string::npos) << args << "\n" << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
    // Found beside the game, as the build and an install lay them out; a level plays as it always does.
    const Result plain = RunGame("--headless --seed 3 --frames 300");
    const Result verified = RunGame("--headless --seed 3 --frames 300 --scores verified");
    const Result named = RunGame("--headless --seed 3 --frames 300 --scores verified --verifier " + std::string(PILLFALL_VERIFY_BINARY));
    EXPECT_EQ(plain.code, 0) << plain.out;
    EXPECT_EQ(verified.code, 0) << verified.out;
    // The same bytes as the plain run show that turning verification on changes nothing in how the
    // level plays or in the state printed.
    EXPECT_EQ(verified.out, plain.out);
    EXPECT_EQ(named.out, plain.out);
}

// LD_DEBUG=files makes the dynamic loader write the name of each library it opens to standard
// error, so a library that is not named there was not loaded.
TEST(Cli, AHeadlessRunLoadsNoWindowNetworkOrPostgresLibrary) {
    // SDL, libcurl and libpq (with the thirty-odd libraries under them) are opened when first called: a headless
    // level on the embedded service calls none of them.
    const SplitResult r = RunGameApart("LD_DEBUG=files", "--headless --level 3 --seed 2 --frames 120");
    EXPECT_EQ(r.code, 0) << r.err;
    // Shows that the level really ran, since a program that stopped early would also have loaded
    // little.
    EXPECT_NE(r.out.find("\"frame\": 120"), std::string::npos) << r.out;
    // If the loader wrote nothing, the searches below would all pass without proving anything, so
    // the test stops here.
    ASSERT_NE(r.err.find("libc.so"), std::string::npos) << "LD_DEBUG gave no list of files:\n" << r.err;
    for (const char* library : {"libSDL", "libcurl", "libpq", "libgnutls", "libkrb5", "libldap"})
        EXPECT_EQ(r.err.find(library), std::string::npos) << library << " is loaded:\n" << r.err;
}

TEST(Cli, SameFlagsSameStateByteForByte) {
    const std::string args = "--headless --level 7 --speed 3 --six-colours --seed 12 --autoplay --frames 1500";
    const Result a = RunGame(args), b = RunGame(args);
    ASSERT_EQ(a.code, 0) << a.out;
    EXPECT_EQ(a.out, b.out);
    // Two equal outputs could both be cut short; this makes sure the run reached its last frame.
    EXPECT_NE(a.out.find("\"frame\": 1500"), std::string::npos);
    const auto out = Scratch() / "state.json";
    // Removed first so that the text read back can only come from the run below.
    std::filesystem::remove(out);
    const Result c = RunGame(args + " --state-out " + out.string());
    EXPECT_EQ(c.code, 0);
    // With --state-out the state goes to the file alone. RunGame joins both streams, so this also
    // rules out any message.
    EXPECT_EQ(c.out, "");
    std::ifstream in(out);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, a.out);
}

// The replay has the same level, seed and frame count but no --autoplay, so its moves can only
// come from the recorded file. An equal final state means the recording was complete.
TEST(Cli, RecordedRunReplays) {
    const auto rec = Scratch() / "rec.txt";
    const Result played = RunGame("--headless --level 3 --seed 9 --autoplay --frames 2000 --record " + rec.string());
    ASSERT_EQ(played.code, 0);
    const Result replayed = RunGame("--headless --level 3 --seed 9 --frames 2000 --input " + rec.string());
    EXPECT_EQ(played.out, replayed.out);
}

TEST(Cli, TheWholeAppFromTheMenuIntoALevelAndBack) {
    const auto data = Scratch() / "app";
    std::filesystem::remove_all(data);
    const std::string ui = TempFile("ui.txt",
                                    "# a first launch: read how to play, set up a stage, play, go back\n"
                                    "90 click CloseHowToPlayUI\n"
                                    "400 click OpenStageSettingsUI\n"
                                    "420 slide VirusLevelBar 3\n"
                                    "440 click GetSettingsAndLoadLevel\n"
                                    "441 click GetSettingsAndLoadLevel  # twice: still one level\n"
                                    "1000 click MenuButton\n"
                                    "1001 click NoSuchButton\n");
    const std::string base = "--headless --start --seed 4 --data-dir " + data.string() + " --ui " + ui;
    // Each call starts the program anew and plays the script from frame 0 up to the given frame,
    // so the three calls are three separate runs that stop at different points. The data folder
    // must be removed between them, as the script is written for a first launch.
    const auto state = [&](int frames) {
        const Result r = RunGame(base + " --frames " + std::to_string(frames));
        EXPECT_EQ(r.code, 0) << r.out;
        return nlohmann::json::parse(r.out);
    };
    // Frame 20 comes before the first click at 90, so the how-to-play dialog is still open.
    const auto menu = state(20);
    EXPECT_EQ(menu["scene"], "StartScene");
    EXPECT_NE(std::find(menu["shown"].begin(), menu["shown"].end(), "HowToPlayUI"), menu["shown"].end());
    EXPECT_FALSE(menu.contains("grid"));  // no level part outside the level
    std::filesystem::remove_all(data);
    // Frame 900 lies between the clicks that start the level at 440 and 441 and the menu click at
    // 1000.
    const auto level = state(900);
    EXPECT_EQ(level["scene"], "GameLevel");
    EXPECT_EQ(level["level"], 3.0);
    EXPECT_EQ(level["hud"]["level"], "03");
    EXPECT_EQ(level["virusesLeft"], 16);
    std::filesystem::remove_all(data);
    // By frame 1800 the menu click has long taken effect. The click at 1001 names an object that
    // does not exist, and the exit code checked in `state` shows that this does not stop the run.
    const auto back = state(1800);
    EXPECT_EQ(back["scene"], "StartScene");
    EXPECT_NE(std::find(back["shown"].begin(), back["shown"].end(), "StartUI"), back["shown"].end());
    // Leaving during play saved the level it was on.
    EXPECT_TRUE(std::filesystem::exists(data / "SaveData_00000000000000000000"));
}

// The script is checked as it is read: the line has a frame and an action but no target, and the
// message counts lines from one.
TEST(Cli, BadUiScriptLinesAreNamed) {
    const std::string bad = TempFile("badui.txt", "10 click\n");
    const Result r = RunGame("--headless --start --ui " + bad);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("ui script line 1: expected an object name"), std::string::npos) << r.out;
}

namespace {
// Fills up to 16 rows by putting empty ones on top, so three given rows get 13 above them. Rows
// are counted by their newlines, so each one passed in has to end with one. Sixteen rows or more
// come back unchanged.
std::string Layout(const std::string& bottomRowsTopFirst) {
    std::string text;
    const size_t rows = static_cast<size_t>(std::count(bottomRowsTopFirst.begin(), bottomRowsTopFirst.end(), '\n'));
    for (size_t i = rows; i < 16; ++i) text += "........\n";
    return text + bottomRowsTopFirst;
}
}  // namespace

TEST(Cli, AClearedLevelSavesTheNextAndALostOneDeletesTheSave) {
    const auto data = Scratch() / "saves";
    std::filesystem::remove_all(data);
    const auto save = data / "SaveData_00000000000000000000";
    // The three cells stand in column 3, under the place where pills enter, so the pill needs no
    // steering and the run gets neither --input nor --autoplay.
    const std::string win = TempFile("win.txt", Layout("...r....\n...r....\n...r....\n"));
    // The first pill clears the level (frame 850); the player then takes the next level.
    const std::string next = TempFile("next.txt", "900 click NextLevelButton\n");
    const Result cleared = RunGame("--headless --layout " + win + " --pills RB --data-dir " + data.string() +
                                   " --ui " + next + " --frames 1400");
    ASSERT_EQ(cleared.code, 0) << cleared.out;
    const auto s = nlohmann::json::parse(cleared.out);
    EXPECT_EQ(s["level"], 1.0);  // the next level is being played
    EXPECT_EQ(s["score"], 930);
    std::ifstream in(save);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The result has two layers: reading can fail, or it can succeed and find no record. Both are
    // asserted before the record is used.
    const auto record = SaveGame::FromSaveText(text, "MintHarbor");
    ASSERT_TRUE(record.ok());
    ASSERT_TRUE(record.value().has_value());
    // The save holds the level to play next, not the one just cleared, together with the score
    // carried into it.
    EXPECT_EQ(record.value()->VirusLevel, 1);
    EXPECT_EQ(record.value()->SpeedLevel, 1);
    // The score is encrypted by itself inside the record, so it takes a second decryption after
    // the record has been read.
    EXPECT_EQ(SavedScore::Decrypt(record.value()->Score, "MintHarbor").value(), 930);

    // A pill that cannot enter ends the game: the save goes.
    const std::string lose = TempFile("lose.txt", Layout("...y....\n").replace(0, 9, "...y....\n"));
    // The layout has a single y in its bottom row, and the replace overwrites the first nine
    // characters, eight cells and a newline, with the same row. Column 3 is thus taken in the top
    // row too, and the first pill has no room. --until-end stops the run when the game is over
    // instead of at a set frame.
    const Result lost = RunGame("--headless --layout " + lose + " --data-dir " + data.string() + " --until-end");
    ASSERT_EQ(lost.code, 0) << lost.out;
    EXPECT_TRUE(nlohmann::json::parse(lost.out)["failed"]);
    // The same data folder is used as for the cleared level, so the save read above was there to
    // be deleted.
    EXPECT_FALSE(std::filesystem::exists(save));
}

TEST(Cli, MenuOnANearlyFullFieldKeepsTheSaveItWrote) {
    // Column 3 filled to the row under the spawn: behind the menu's curtain
    // the first pill would lock, the next spawn fail and the failed dialog
    // delete the save the menu had just written.
    std::string rows;
    // Writes 15 rows from the top down, with the colour chosen by row number modulo 3: row 14
    // gives y, 13 gives b, 12 gives r, and so on. Neighbours in the column always differ, so it
    // holds no run of one colour. Layout adds the one empty row on top.
    for (int y = 14; y >= 0; --y) rows += std::string("...") + "rby"[y % 3] + "....\n";
    const std::string full = TempFile("full.txt", Layout(rows));
    const std::string menu = TempFile("menu.txt", "30 click MenuButton\n");
    const auto data = Scratch() / "menu";
    const auto save = data / "SaveData_00000000000000000000";
    // All three stops come after the menu click at 30, so the save is looked for at several
    // moments of leaving the level, not just at the end.
    for (int frames : {60, 88, 150}) {
        // Otherwise a save left by the previous pass would hide one that was deleted in this pass.
        std::filesystem::remove_all(data);
        const Result r = RunGame("--headless --layout " + full + " --pills RR,RR --data-dir " + data.string() +
                                 " --ui " + menu + " --frames " + std::to_string(frames));
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_TRUE(std::filesystem::exists(save)) << "frame " << frames;
    }
}

// Signs up through the screen's own fields and button against the embedded service, twice, and
// compares the whole final state. Anything that came from the clock or from an unseeded source and
// reached that state would make the two differ.
TEST(Cli, RegisteringFromTheMenuIsTheSameOnEveryRun) {
    const std::string ui = TempFile("register.txt",
                                    "90 click CloseHowToPlayUI\n"
                                    "400 click OpenRegisterEmailUIScreen_2\n"
                                    "410 click OpenRegisterDialog\n"
                                    "420 type usernameRegisterField Ada\n"
                                    "421 type emailRegisterField ada@example.com\n"
                                    "422 type passwordRegisterField secret12\n"
                                    "423 type passwordRegisterVerifyField secret12\n"
                                    "430 click RegisterButton\n");
    std::string outputs[2];
    for (std::string& out : outputs) {
        const auto data = Scratch() / "register";
        // The second run must also start with no files, or it would not be a repeat of the first.
        std::filesystem::remove_all(data);
        const Result r = RunGame("--headless --start --data-dir " + data.string() + " --ui " + ui + " --frames 700");
        ASSERT_EQ(r.code, 0) << r.out;
        out = r.out;
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    const auto s = nlohmann::json::parse(outputs[0]);
    // Equal outputs would also come from two sign-ups that failed alike, so the name shown and the
    // success dialog are checked as well.
    EXPECT_EQ(s["texts"]["usernameField"], "Ada");
    EXPECT_NE(std::find(s["shown"].begin(), s["shown"].end(), "SuccessUI"), s["shown"].end()) << outputs[0];
}

TEST(Cli, FlagsOutsideTheirRangeAreRefused) {
    // The expected texts are beginnings of messages. Some stop before the part that quotes the
    // value, so those cases leave the quoting unchecked.
    const std::pair<const char*, const char*> refused[] = {
        {"--level -1", "--level: must be a number from 0 to 20, not '-1'"},
        {"--level 20.5", "--level: must be a number from 0 to 20, not '20.5'"},
        {"--level 21", "--level: must be a number from 0 to 20"},
        {"--level nan", "--level: must be a number from 0 to 20, not 'nan'"},
        {"--level inf", "--level: must be a number from 0 to 20, not 'inf'"},
        {"--level -inf", "--level: must be a number from 0 to 20"},
        {"--level 1e300", "--level: must be a number from 0 to 20, not '1e300'"},
        {"--speed 0", "--speed: must be 1, 2 or 3, not '0'"},
        {"--speed 4", "--speed: must be 1, 2 or 3, not '4'"},
        {"--speed -1", "--speed: must be 1, 2 or 3"},
        {"--dt 0", "--dt: must be a number of seconds from 0.0001 to 1, not '0'"},
        {"--dt -0.01", "--dt: must be a number of seconds"},
        {"--dt nan", "--dt: must be a number of seconds"},
        {"--dt inf", "--dt: must be a number of seconds"},
        {"--dt 1e300", "--dt: must be a number of seconds"},
        {"--frames -1", "--frames: must be a whole number, 0 or more, not '-1'"},
        {"--frames -600", "--frames: must be a whole number, 0 or more"},
        {"--screenshot-frames -1", "--screenshot-frames: must be a whole number, 0 or more"},
        {"--window-size 1920", "--window-size: expected WIDTHxHEIGHT, each 100 to 16384, not '1920'"},
        {"--window-size 99x500", "--window-size: expected WIDTHxHEIGHT"},
        {"--window-size 1920x1080x2", "--window-size: expected WIDTHxHEIGHT"},
        {"--window-size -5x500", "--window-size: expected WIDTHxHEIGHT"},
        {"--window-size 99999999999x500", "--window-size: expected WIDTHxHEIGHT"},
        {"--window-size 1920x1080", "--window-size is for the window, not --headless"},
        {"--fullscreen", "--fullscreen is for the window, not --headless"},
        {"--renderer opengl", "--renderer: expected auto, software or gpu, not 'opengl'"},
    };
    const auto run = [](const std::string& args) {
        // Adds a single frame to keep accepted runs short, except when the case itself begins with
        // --frames, so that the flag is not given twice. "--screenshot-frames -1" does not begin
        // that way and gets the extra flag.
        return RunGameApart("", "--headless " + args + (args.find("--frames") == 0 ? "" : " --frames 1"));
    };
    for (const auto& [args, want] : refused) {
        const SplitResult r = run(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        // rfind with position 0 can match only at the start, so this tests that the message begins
        // with the text, where a plain find would accept it anywhere.
        EXPECT_EQ(r.err.rfind(std::string("pillfall: ") + want, 0), 0u) << args << "\n" << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << "\n" << r.err;
    }
    // The ends of each range are in it.
    for (const char* args : {"--level 0", "--level 20", "--level 19.5", "--speed 1", "--speed 3", "--dt 1",
                             "--dt 0.0001", "--frames 0"}) {
        // Here standard error must be empty too, so a value at the end of its range is taken
        // without a warning.
        const SplitResult r = run(args);
        EXPECT_EQ(r.code, 0) << args << "\n" << r.err;
        EXPECT_EQ(r.err, "") << args;
    }
}

TEST(Cli, TheRendererComesFromTheFlagElseTheEnvironment) {
    // The message names the variable and not the flag, so a user can tell where the bad value came
    // from.
    const SplitResult bad = RunGameApart("PILLFALL_RENDERER=fast", "--headless --frames 1");
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(bad.err, "pillfall: PILLFALL_RENDERER: expected auto, software or gpu, not 'fast'\n");
    // The variable keeps its bad value on purpose: if it were read at all, the run would end with
    // code 2 as above.
    for (const char* args : {"--renderer software", "--renderer gpu", "--renderer auto"}) {
        const SplitResult r = RunGameApart("PILLFALL_RENDERER=fast", std::string("--headless --frames 1 ") + args);
        EXPECT_EQ(r.code, 0) << args << "\n" << r.err;  // the flag wins, and the variable is not read
    }
    EXPECT_EQ(RunGameApart("PILLFALL_RENDERER=software", "--headless --frames 1").code, 0);
}

TEST(Cli, StartRefusesTheLevelFlagsItWouldIgnore) {
    for (const std::string flag : {"--level 3", "--speed 2", "--six-colours", "--pills RB", "--layout field.txt"}) {
        // The test makes no field.txt, so the exact message below also shows that --layout is
        // refused for its use with --start before the file is opened.
        const SplitResult r = RunGameApart("", "--headless --start --frames 1 " + flag);
        EXPECT_EQ(r.code, 2) << flag;
        // Takes the flag without its value. For --six-colours there is no space, find gives npos,
        // and substr returns the whole text.
        const std::string name = flag.substr(0, flag.find(' '));
        EXPECT_EQ(r.err, "pillfall: " + name +
                             " is for a level run, not --start (the start screen's stage settings choose the level)\n")
            << flag;
    }
    // What --start does use is still taken.
    EXPECT_EQ(RunGameApart("", "--headless --start --frames 1 --seed 3").code, 0);
}

namespace {

// A config folder whose settings file cannot be read, for root too (root
// reads any file whatever its mode): "pillfall" is a symbolic link to itself,
// so opening pillfall/settings.json fails with a link loop, the same "there
// but unreadable" path as a folder of another user's. Or a folder stands
// where the file should be. When not root, a folder closed to us as well.
struct ConfigCase {
    // `configHome` is the folder that holds "pillfall", and `reason` is the text expected in the
    // message, which in the link and permission cases is the system's own error text.
    std::string name, configHome, reason;
};

// Clears `root` before building, so anything else a test wants in there has to be made after this
// call. The caller must end with Reopen, as one of the folders may be closed to its owner.
std::vector<ConfigCase> UnreadableConfigs(const std::filesystem::path& root) {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "loop");
    std::filesystem::create_directory_symlink("pillfall", root / "loop" / "pillfall");
    std::filesystem::create_directories(root / "folder" / "pillfall" / "settings.json");
    std::vector<ConfigCase> cases = {
        {"link loop", (root / "loop").string(), "Too many levels of symbolic links"},
        {"folder", (root / "folder").string(), "it is a folder, not a file"},
    };
    // Permissions do not stop root, so for root this case would read the file without trouble and
    // no warning would come.
    if (::geteuid() != 0) {
        std::filesystem::create_directories(root / "closed" / "pillfall");
        // Written before the folder is closed, because with mode 0 nothing more can be created in
        // it.
        std::ofstream(root / "closed" / "pillfall" / "settings.json") << "{}";
        ::chmod((root / "closed" / "pillfall").c_str(), 0);
        cases.push_back({"closed folder", (root / "closed").string(), "Permission denied"});
    }
    return cases;
}

// The closed folder must get its permissions back first, or a user other than root could not look
// inside it to delete its contents. When that case was not built, the chmod finds no such folder
// and its result is ignored.
void Reopen(const std::filesystem::path& root) {
    ::chmod((root / "closed" / "pillfall").c_str(), 0700);
    std::filesystem::remove_all(root);
}

}  // namespace

TEST(Cli, AnUnreadableDefaultSettingsFileIsOneWarningAndTheGameGoesOn) {
    const auto root = Scratch() / "config";
    const std::string args = "--headless --level 2 --seed 5 --frames 30";
    const auto cases = UnreadableConfigs(root);
    // Made after UnreadableConfigs, which empties the root. A config folder with no settings file
    // in it gives the run that the others are compared with: built-in settings and no warning.
    std::filesystem::create_directories(root / "empty");
    const SplitResult plain = RunGameApart("XDG_CONFIG_HOME=" + (root / "empty").string(), args);
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    for (const ConfigCase& c : cases) {
        const std::string file = c.configHome + "/pillfall/settings.json";
        const std::string warning =
            "warning: cannot read the settings file " + file + " (" + c.reason + "); using the built-in settings\n";
        // Found through XDG_CONFIG_HOME, and through HOME's .config when that is unset.
        const SplitResult xdg = RunGameApart("XDG_CONFIG_HOME=" + c.configHome, args);
        EXPECT_EQ(xdg.code, 0) << c.name << "\n" << xdg.err;
        // The whole of standard error is compared, so a second warning or any other message would
        // fail here.
        EXPECT_EQ(xdg.err, warning) << c.name;
        // The same state as the run without a settings file shows that the built-in settings
        // really were used.
        EXPECT_EQ(xdg.out, plain.out) << c.name;

        // The position of the case in the vector gives each its own home folder: home-0, home-1
        // and so on. Creating the .config link a second time in the same folder would fail. This
        // works only while `c` is a reference into `cases`.
        const auto home = root / ("home-" + std::to_string(&c - cases.data()));
        std::filesystem::create_directories(home);
        // The link makes HOME's .config lead to the same broken folder, so the trouble is the same
        // and only the path named in the warning differs.
        std::filesystem::create_directory_symlink(c.configHome, home / ".config");
        // XDG_CONFIG_HOME is unset here and not just left out, since the test process may have
        // inherited one that would be used before HOME.
        const SplitResult viaHome = RunGameApart("-u XDG_CONFIG_HOME HOME=" + home.string(), args);
        EXPECT_EQ(viaHome.code, 0) << c.name << "\n" << viaHome.err;
        EXPECT_EQ(viaHome.err, "warning: cannot read the settings file " + home.string() +
                                   "/.config/pillfall/settings.json (" + c.reason + "); using the built-in settings\n")
            << c.name;
    }
    // "pillfall" a plain file: no settings folder was ever made, so nothing is said.
    std::filesystem::create_directories(root / "plain");
    std::ofstream(root / "plain" / "pillfall") << "x";
    const SplitResult none = RunGameApart("XDG_CONFIG_HOME=" + (root / "plain").string(), args);
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.err, "");
    // A default file that is read must still be valid.
    std::filesystem::create_directories(root / "bad" / "pillfall");
    // Well-formed JSON with a key the game does not know. The file can be read, so this is an
    // error in its contents and ends the run with code 2 instead of falling back to the built-in
    // settings.
    std::ofstream(root / "bad" / "pillfall" / "settings.json") << "{\"colour\": \"red\"}";
    const SplitResult bad = RunGameApart("XDG_CONFIG_HOME=" + (root / "bad").string(), args);
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(bad.err, "pillfall: " + (root / "bad" / "pillfall" / "settings.json").string() +
                           ": unknown setting \"colour\"\n");
    Reopen(root);
}

// A file the user asked for by name is held to a stricter rule than the default one: whatever
// keeps it from being read ends the run with code 2, where the default file gives a warning or
// nothing at all.
TEST(Cli, AnUnreadableSettingsFileNamedByTheFlagStopsTheRun) {
    const auto root = Scratch() / "named-config";
    auto cases = UnreadableConfigs(root);
    // Written after UnreadableConfigs, which would have removed it with the rest of the root.
    std::ofstream(root / "plain") << "{}";
    // From here on `configHome` holds the full path of the settings file, which is what --settings
    // takes.
    for (ConfigCase& c : cases) c.configHome += "/pillfall/settings.json";
    cases.push_back({"missing", (root / "none.json").string(), "No such file or directory"});
    // "plain" is a file, so a path beneath it cannot exist. In the default place the same
    // situation passes without a word.
    cases.push_back({"under a file", (root / "plain" / "settings.json").string(), "Not a directory"});
    for (const ConfigCase& c : cases) {
        const SplitResult r = RunGameApart("", "--headless --frames 1 --settings " + c.configHome);
        EXPECT_EQ(r.code, 2) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(r.err, "pillfall: cannot read the settings file " + c.configHome + ": " + c.reason + "\n") << c.name;
    }
    Reopen(root);
}

TEST(Cli, ARecordingKeepsTheRepeatTimingItWasPlayedWith) {
    // The player's own timing, from the preferences of the data folder it plays in.
    const auto data = Scratch() / "timing";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    // These timings belong to the player's data folder and are not among the flags, so a replay
    // started elsewhere can learn them only from the recording.
    std::ofstream(data / "Preferences.json") << R"({"RepeatDelayMs": 250, "RepeatIntervalMs": 40})";
    const auto rec = Scratch() / "timing.txt";
    // The flags shared by all runs here. The data folder is left out, so that the replays do not
    // pick up the preferences by accident.
    const std::string game = "--headless --level 4 --seed 3 --frames 1500 --cloud off ";
    const Result played = RunGame(game + "--autoplay --data-dir " + data.string() + " --record " + rec.string());
    ASSERT_EQ(played.code, 0) << played.out;
    std::ifstream in(rec);
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The newlines on both sides make this match a complete line and not part of a longer one.
    EXPECT_NE(script.find("\ntiming 250 40\n"), std::string::npos) << script.substr(0, 300);

    // Replayed elsewhere, without those preferences, it plays the same game.
    const Result replayed = RunGame(game + "--input " + rec.string());
    EXPECT_EQ(played.out, replayed.out);
    // Without its timing line it is a different game: the line is what carries it.
    std::string untimed = script;
    // Cuts out that line together with its newline, so the rest of the script is the same and the
    // timing is the only difference.
    untimed.erase(untimed.find("timing 250 40\n"), std::string("timing 250 40\n").size());
    const std::string untimedFile = TempFile("pillfall-cli-untimed.txt", untimed);
    // Shows that the timing affects this game at all. If the outputs were equal here, the match
    // above would say nothing about whether the recording carries it.
    EXPECT_NE(RunGame(game + "--input " + untimedFile).out, played.out);
    std::filesystem::remove_all(data);
}
