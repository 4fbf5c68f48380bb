// The window's command line, and --s29 making the mode switches reachable.

#include "shell/command_line.h"
#include "shell/tpassworddlg.h"
#include "named_control.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

namespace nv::test {
namespace {

TEST(ShellOptions, OurOptionsAreReadAndQtsAreLeftToQt) {
    const struct {
        std::vector<std::string> args;
        bool help, version, s29;
        std::string error;
    } cases[] = {
        {{}, false, false, false, ""},
        {{"--s29"}, false, false, true, ""},
        {{"-h"}, true, false, false, ""},
        {{"--help", "--s29"}, true, false, true, ""},
        {{"--version"}, false, true, false, ""},
        {{"-platform", "offscreen", "--s29"}, false, false, true, ""},
        {{"--S29"}, false, false, false, "unknown option --S29"},
        {{"--s29", "--bogus", "--worse"}, false, false, true, "unknown option --bogus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ShellOptions options = parseShellOptions(c.args);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.version, c.version);
        EXPECT_EQ(options.s29, c.s29);
        EXPECT_EQ(options.error, c.error);
    }
    const std::string usage = shellUsage("/home/u/.config/nv820-zeda/ports");
    for (const char* text : {"--s29", "--version", "--help", "/home/u/.config/nv820-zeda/ports", "xvfb-run"})
        EXPECT_NE(usage.find(text), std::string::npos) << text;
}

using S29Option = WindowFixture;

std::vector<std::string> systemMenuShows(const TForm1& window) {
    std::vector<std::string> shown;
    for (QAction* a : named<QMenu>(window, "System1")->actions())
        if (a->isVisible()) shown.push_back(a->text().toStdString());
    return shown;
}

TEST_F(S29Option, ShowsBothModeItemsWhoseSwitchStillAsksForThePassword) {
    window->showModeSwitches();
    EXPECT_EQ(systemMenuShows(*window), (std::vector<std::string>{"Normal Mode", "S29 Mode", "System"}));
    EXPECT_TRUE(named<QAction>(*window, "NormalMode1")->isChecked());
    EXPECT_EQ(window->programMode(), ProgramMode::Normal);

    // A wrong password leaves the window in Normal Mode.
    bool asked = false;
    QTimer::singleShot(0, named<TPasswordDlg>(*window, "PasswordDlg"), [&] {
        asked = QApplication::activeModalWidget() == named<TPasswordDlg>(*window, "PasswordDlg");
        named<TPasswordDlg>(*window, "PasswordDlg")->reject();
    });
    named<QAction>(*window, "S29Mode1")->trigger();
    EXPECT_TRUE(asked);
    EXPECT_EQ(window->programMode(), ProgramMode::Normal);
}

} // namespace
} // namespace nv::test
