// Opening the privacy page: which addresses go to the browser, and how.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "StartSceneFixture.h"
#include "platform/engine/WebPage.h"

namespace starttest {
namespace {

struct Address {
    const char* text;
    bool web;
};

TEST(WebPageTest, OnlyHttpAndHttpsAddressesWithAHostAreWebAddresses) {
    // The scheme may be in capitals, but it must stand at the very start, so a leading space or
    // hyphen is refused. Three slashes leave the host empty. Blanks, line breaks and bytes outside
    // ASCII are refused wherever they stand, while shell characters such as $ and ; are allowed.
    const Address cases[] = {
        {"https://pillfall.example/privacy", true},
        {"http://pillfall.example", true},
        {"HTTPS://pillfall.example/p?x=1#top", true},
        {"https://pillfall.example/$(touch%20x);a", true},  // no shell ever sees it
        {"", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://pillfall.example", false},
        {"pillfall.example/privacy", false},
        {" https://pillfall.example", false},
        {"https://pillfall.example/a b", false},
        {"https://pillfall.example/\n--help", false},
        {"https://pillfall.example/\xc3\xa9", false},
        {"-https://pillfall.example", false},
    };
    for (const Address& a : cases) EXPECT_EQ(engine::WebPage::IsWebAddress(a.text), a.web) << a.text;
    // The prefix is ten characters long, so this address is ten over the limit and is refused for
    // its length alone.
    EXPECT_FALSE(engine::WebPage::IsWebAddress("https://x/" + std::string(engine::WebPage::kMaxAddressLength, 'a')));
}

TEST(WebPageTest, ARefusedAddressNeverReachesTheLauncherAndIsLogged) {
    std::vector<std::string> launched, log;
    // The launcher notes the address and then reports success, so the list shows exactly which
    // addresses got past the check.
    engine::WebPage page([&](const std::string& a) { return launched.push_back(a), true; },
                         [&](engine::LogLevel, std::string_view line) { log.emplace_back(line); });
    EXPECT_FALSE(page.Open("file:///etc/passwd"));
    EXPECT_TRUE(launched.empty());
    // Asserted, not just expected, because the next line reads the first entry.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].find("passwd"), std::string::npos);  // the address itself stays out of the log

    EXPECT_TRUE(page.Open("https://pillfall.example/privacy"));
    EXPECT_EQ(launched, std::vector<std::string>{"https://pillfall.example/privacy"});
}

TEST(WebPageTest, ALauncherThatFailsIsReported) {
    std::vector<std::string> log;
    engine::WebPage page([](const std::string&) { return false; },
                         [&](engine::LogLevel, std::string_view line) { log.emplace_back(line); });
    // The address itself is good, so the false result and the one log line can come only from the
    // launcher's own failure.
    EXPECT_FALSE(page.Open("https://pillfall.example"));
    EXPECT_EQ(log.size(), 1u);
}

// The desktop launcher runs "xdg-open" from the PATH with the address as its
// one argument: a stand-in script records what it was given.
class XdgOpenTest : public ::testing::Test {
protected:
    // The PATH belongs to the whole process, so it is kept here and put back in TearDown for the
    // tests that follow.
    void SetUp() override {
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
    }
    void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }
    void UseFolderAsPath() { setenv("PATH", folder.path().c_str(), 1); }
    void FakeXdgOpen() {
        const std::string script = folder.path() + "/xdg-open";
        // Writes the number of arguments, a bar and the first argument. The unnamed stream closes
        // at the end of this statement, so the script is complete on disk before it is made
        // executable and run.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > \"" << folder.path() << "/args\"\n";
        chmod(script.c_str(), 0755);
    }
    // Looks up to 200 times, 10 ms apart, so it waits about two seconds at most and then returns
    // an empty string, which fails the comparison. It waits for content and not just for the file,
    // because the shell creates the file empty before printf fills it.
    std::string Recorded() {
        for (int i = 0; i < 200; ++i) {  // the browser runs detached; give the stand-in a moment
            std::ifstream in(folder.path() + "/args");
            std::stringstream s;
            s << in.rdbuf();
            if (!s.str().empty()) return s.str();
            usleep(10000);
        }
        return "";
    }
    TempFolder folder;

private:
    std::string oldPath_;
};

TEST_F(XdgOpenTest, TheAddressIsOneArgumentAndNoShellReadsIt) {
    FakeXdgOpen();
    UseFolderAsPath();
    const std::string address = "https://pillfall.example/$(touch%20pwned);x";
    EXPECT_TRUE(engine::WebPage::XdgOpenLauncher()(address));
    // The leading 1 is the argument count: the address arrived whole, with its $( ) and semicolon
    // unchanged.
    EXPECT_EQ(Recorded(), "1|" + address + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/pwned"));
}

TEST_F(XdgOpenTest, NoXdgOpenOnThisDesktopIsAFailure) {
    // No script is written this time, so the PATH leads to an empty folder. The launcher must
    // report this although the browser would run detached.
    UseFolderAsPath();
    EXPECT_FALSE(engine::WebPage::XdgOpenLauncher()("https://pillfall.example"));
}

class PrivacyLinkTest : public StartSceneTest {};

TEST_F(PrivacyLinkTest, TheButtonOpensTheAddressFromTheSettingsSilently) {
    Launch();
    ui().EndLoading();
    ui().CloseHowToPlayUI();
    ui().OpenSettingsUI();
    Step();
    // Opening the settings may have made a sound; it is dropped so that the check below concerns
    // the link alone.
    TakeSound();
    Tap("PrivacyPolicyButton");
    EXPECT_EQ(opened, std::vector<std::string>{"https://pillfall.example/privacy"});
    EXPECT_EQ(TakeSound(), "");
}

TEST_F(PrivacyLinkTest, AnAddressThatIsNotWebFromTheSettingsIsNeverOpened) {
    // Set before Launch, so that the scene starts with this address in its settings.
    privacyUrl = "file:///home/player/.ssh/id_rsa";
    Launch();
    ui().PrivacyPolicyButton();
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace starttest
