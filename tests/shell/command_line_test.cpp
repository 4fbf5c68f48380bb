// The window's command line, and --s29 making the mode switches reachable.

#include "shell/command_line.h"
#include "shell/tpassworddlg.h"
#include "shell/work_folder.h"
#include "named_control.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>

namespace nv::test {
namespace {

// Each row gives arguments and the flags and error the parser must return: options are
// case-sensitive, so "--S29" is unknown; only the first unknown option is reported; options read
// before it still count, as "--s29" does before "--bogus"; and the "-platform offscreen" pair
// meant for Qt passes without error.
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
    // --start-in-documents is set only when given; any other option leaves it false.
    EXPECT_TRUE(parseShellOptions({"--start-in-documents"}).startInDocuments);
    EXPECT_FALSE(parseShellOptions({"--s29"}).startInDocuments);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ShellOptions options = parseShellOptions(c.args);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.version, c.version);
        EXPECT_EQ(options.s29, c.s29);
        EXPECT_EQ(options.error, c.error);
    }
    // The usage text is built with the ports folder path and must name every option the parser
    // knows.
    const std::string usage = shellUsage("/home/u/.config/nv820-zeda/ports");
    for (const char* text : {"--s29", "--start-in-documents", "--version", "--help"})
        EXPECT_NE(usage.find(text), std::string::npos) << text;
}

// Each platform's help says what holds there, and nothing of the other.
TEST(ShellOptions, TheHelpSaysWhatHoldsOnThisPlatform) {
    const std::string usage = shellUsage("/home/u/.config/nv820-zeda/ports");
    // Windows is recognised by its kernel type; each line of this platform's list must appear and
    // each line of the other's must be absent.
    const bool windows = QSysInfo::kernelType() == QStringLiteral("winnt");
    const std::vector<std::string> linuxOnly = {"/home/u/.config/nv820-zeda/ports", "/dev/ttyS0", "xvfb-run"};
    const std::vector<std::string> windowsOnly = {"Device Manager", "Documents\\NV820 Zeda", "nv820-zeda.exe\" --s29"};
    for (const std::string& text : windows ? windowsOnly : linuxOnly)
        EXPECT_NE(usage.find(text), std::string::npos) << text;
    for (const std::string& text : windows ? linuxOnly : windowsOnly)
        EXPECT_EQ(usage.find(text), std::string::npos) << text;
}

// Every user who starts the menu entry works in a folder of their own,
// made at the first start.
TEST(WorkFolder, EachUserWorksInTheirOwnDocumentsFolder) {
    // The working folder, HOME and XDG_CONFIG_HOME are saved so the loop's changes can be undone
    // at the end.
    const QString before = QDir::currentPath();
    const QByteArray home = qgetenv("HOME");
    const QByteArray xdgConfig = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_HOME");  // no user-dirs.dirs: Documents in the home
    for (const char* user : {"first", "second"}) {
        // Each user gets a fresh temporary folder as HOME, so the two runs share nothing.
        QTemporaryDir profile;
        ASSERT_TRUE(profile.isValid());
        qputenv("HOME", QFile::encodeName(profile.path()));
        const QString expected = QDir(profile.path()).filePath(QStringLiteral("Documents/NV820 Zeda"));
        // documentsWorkFolder only works out the path; enterDocumentsWorkFolder also makes the
        // folder and moves into it, and both must return the same path.
        EXPECT_EQ(documentsWorkFolder(), expected) << user;
        EXPECT_EQ(enterDocumentsWorkFolder(), expected) << user;
        EXPECT_TRUE(QFileInfo(expected).isDir()) << user;
        EXPECT_EQ(QDir::currentPath(), expected) << user;
        // Entered again at the next start, nothing in it lost.
        QFile kept(QDir(expected).filePath(QStringLiteral("NV8202485E.ini")));
        // A file made inside must still be there after a second enter, so entering again never
        // empties the folder.
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.close();
        EXPECT_EQ(enterDocumentsWorkFolder(), expected) << user;
        EXPECT_TRUE(kept.exists()) << user;
        // The old working folder is restored before the QTemporaryDir goes out of scope at the end
        // of the iteration and removes its folder.
        QDir::setCurrent(before);
    }
    qputenv("HOME", home);
    // XDG_CONFIG_HOME is put back only if it was set before; isNull tells an unset variable from
    // an empty one.
    if (!xdgConfig.isNull()) qputenv("XDG_CONFIG_HOME", xdgConfig);
}

using S29Option = WindowFixture;

// Collects the texts of the System menu's visible actions, in menu order.
std::vector<std::string> systemMenuShows(const TForm1& window) {
    std::vector<std::string> shown;
    for (QAction* a : named<QMenu>(window, "System1")->actions())
        if (a->isVisible()) shown.push_back(a->text().toStdString());
    return shown;
}

TEST_F(S29Option, ShowsBothModeItemsWhoseSwitchStillAsksForThePassword) {
    // Both mode items become visible, and Normal Mode stays the checked one.
    window->showModeSwitches();
    EXPECT_EQ(systemMenuShows(*window), (std::vector<std::string>{"Normal Mode", "S29 Mode", "System"}));
    EXPECT_TRUE(named<QAction>(*window, "NormalMode1")->isChecked());
    EXPECT_EQ(window->programMode(), ProgramMode::Normal);

    // A wrong password leaves the window in Normal Mode.
    bool asked = false;
    // The single shot runs once the password dialog's own event loop is going, because the trigger
    // below blocks until the dialog closes; it checks that the dialog is the active modal widget,
    // then rejects it as a wrong password would.
    QTimer::singleShot(0, named<TPasswordDlg>(*window, "PasswordDlg"), [&] {
        asked = QApplication::activeModalWidget() == named<TPasswordDlg>(*window, "PasswordDlg");
        named<TPasswordDlg>(*window, "PasswordDlg")->reject();
    });
    named<QAction>(*window, "S29Mode1")->trigger();
    // Without this check the mode could stay Normal even though no dialog was ever shown.
    EXPECT_TRUE(asked);
    EXPECT_EQ(window->programMode(), ProgramMode::Normal);
}

} // namespace
} // namespace nv::test
