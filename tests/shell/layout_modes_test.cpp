// Normal Mode and S29 Mode: what each shows and hides, and the flag the
// device commands read.

#include "shell/panel_status_bar.h"
#include "named_control.h"
#include "window_fixture.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>

#include <map>
#include <string>

namespace nv::test {
namespace {

// Each test compares one snapshot of visibility and check flags against a whole expected map, so
// any control a mode forgets to show or hide shows up as a single map difference rather than
// needing its own assertion.
class Modes : public WindowFixture {
protected:
    // What a mode decides, by name.
    std::map<std::string, bool> shown() const {
        // A menu's entry in the menu bar is its menuAction, so menus are read there, while plain
        // actions are read directly; the last entry records whether programMode() is S29.
        TForm1& w = *window;
        return {
            {"ToolBar1", named<QWidget>(w, "ToolBar1")->isVisible()},
            {"GroupBox3", named<QGroupBox>(w, "GroupBox3")->isVisible()},
            {"pacCapMsg", named<QTabWidget>(w, "pacCapMsg")->isVisible()},
            {"lblFilename", named<QLabel>(w, "lblFilename")->isVisible()},
            {"lblS29Mode", named<QLabel>(w, "lblS29Mode")->isVisible()},
            {"StatusBar1", named<nv::PanelStatusBar>(w, "StatusBar1")->isVisible()},
            {"groupNewFreq", named<QGroupBox>(w, "groupNewFreq")->isVisible()},
            {"GroupBox16", named<QGroupBox>(w, "GroupBox16")->isVisible()},
            {"File1", named<QMenu>(w, "File1")->menuAction()->isVisible()},
            {"File2", named<QMenu>(w, "File2")->menuAction()->isVisible()},
            {"Page1", named<QMenu>(w, "Page1")->menuAction()->isVisible()},
            {"ToFlash2", named<QMenu>(w, "ToFlash2")->menuAction()->isVisible()},
            {"Write1", named<QAction>(w, "Write1")->isVisible()},
            {"Read1", named<QAction>(w, "Read1")->isVisible()},
            {"System1", named<QMenu>(w, "System1")->menuAction()->isVisible()},
            {"About1", named<QAction>(w, "About1")->isVisible()},
            {"NormalMode1 checked", named<QAction>(w, "NormalMode1")->isChecked()},
            {"S29Mode1 checked", named<QAction>(w, "S29Mode1")->isChecked()},
            {"ProgramMode 1", w.programMode() == ProgramMode::S29},
        };
    }
};

// Enters the mode by calling switchToS29Mode directly. The expected map must name every key that
// shown() returns, because a key added to shown() but missing here makes the two maps differ.
TEST_F(Modes, S29ModeShowsTheImageFileAndOnlyWhatProgrammingNeeds) {
    window->switchToS29Mode();
    const std::map<std::string, bool> expected{
        {"ToolBar1", false},  {"GroupBox3", false},  {"pacCapMsg", false},          {"lblFilename", true},
        {"StatusBar1", true}, {"groupNewFreq", true}, {"GroupBox16", true},          {"File1", false},
        {"File2", true},      {"Page1", false},      {"ToFlash2", true},            {"Write1", true},
        {"Read1", false},     {"System1", true},     {"About1", true},              {"NormalMode1 checked", false},
        {"S29Mode1 checked", true}, {"ProgramMode 1", true},
        // Says that the mode is on, where the pages were.
        {"lblS29Mode", true},
    };
    EXPECT_EQ(shown(), expected);
    // Only the label's first line is fixed; whatever follows the newline is not checked.
    EXPECT_TRUE(named<QLabel>(*window, "lblS29Mode")->text().startsWith(QStringLiteral("S29 Mode\n")));
}

// The snapshot is taken before any switch, so the round trip is compared with the window as
// created rather than with a written list. The four checks pin a few starting values, so a wrong
// snapshot cannot pass by matching itself.
TEST_F(Modes, NormalModeAfterS29ModeBringsBackExactlyTheStartingState) {
    const std::map<std::string, bool> atStart = shown();
    EXPECT_FALSE(atStart.at("ProgramMode 1"));
    EXPECT_TRUE(atStart.at("ToolBar1"));
    EXPECT_FALSE(atStart.at("lblFilename"));
    EXPECT_FALSE(atStart.at("lblS29Mode"));

    window->switchToS29Mode();
    // Returns through the NormalMode1 action, as a menu click would, rather than through a direct
    // call.
    trigger(*window, "NormalMode1");
    EXPECT_EQ(shown(), atStart);
    EXPECT_EQ(window->programMode(), ProgramMode::Normal);
}

} // namespace
} // namespace nv::test
