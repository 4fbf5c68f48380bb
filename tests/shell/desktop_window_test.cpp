// What a desktop user expects of the window: no edits lost without asking
// (with real modal boxes too), the file name and modified mark in their
// status panel, what is remembered between runs, and the keys.

#include "link/block_transfer.h"
#include "link/connection.h"
#include "link/connection_attempts.h"
#include "shell/panel_status_bar.h"
#include "shell/qt_prompter.h"
#include "shell/user_guide_window.h"
#include "support/temp_folder.h"
#include "named_control.h"
#include "unit_window_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QToolButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QTextBrowser>
#include <QTimer>

#include <deque>
#include <filesystem>

namespace nv::test {
namespace {

// The program's own message boxes, really shown and answered by a person's
// click on the button scripted for each; the file dialogs answered from a
// script (a real one would wait for a person).
class AnsweringBoxPrompter : public QtPrompter {
public:
    // Buttons to click on each shown box, taken from the front; when none is scripted, the box's
    // first button is clicked.
    std::deque<QMessageBox::StandardButton> clicks;
    // Answers for file dialogs, in order; nullopt, or no answer left, acts as a cancelled dialog.
    std::deque<std::optional<std::string>> files;
    // The text of every box shown, in order, whatever it was answered with.
    std::vector<std::string> texts;
    // Counts every file dialog asked for, answered or not.
    int fileDialogs = 0;

    // The timer polls every 5 ms while a box's modal loop runs; it waits until a visible
    // QMessageBox is the active modal widget, stops itself so each box gets exactly one click,
    // then clicks the scripted button.
    AnsweringBoxPrompter() {
        m_answer.setInterval(5);
        QObject::connect(&m_answer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            QAbstractButton* button = clicks.empty() ? box->buttons().first() : box->button(clicks.front());
            if (!clicks.empty()) clicks.pop_front();
            m_answer.stop();
            button->click();
        });
    }
    // The text is recorded and the timer started before the base class shows the real box and
    // blocks, so the click arrives from inside that box's own loop.
    BoxResult showBox(const std::string& text, const std::string& caption, BoxIcon icon, BoxButtons buttons) override {
        texts.push_back(text);
        m_answer.start();
        return QtPrompter::showBox(text, caption, icon, buttons);
    }
    std::optional<std::string> openFile(const FileDialogRequest&) override { return nextFile(); }
    std::optional<std::string> saveFile(const FileDialogRequest&) override { return nextFile(); }

private:
    // fileDialogs goes up before the empty check, so a dialog with no answer left is still
    // counted.
    std::optional<std::string> nextFile() {
        ++fileDialogs;
        if (files.empty()) return std::nullopt;
        auto answer = files.front();
        files.pop_front();
        return answer;
    }
    QTimer m_answer;
};

// Panel texts begin with a space, as in " Untitled".
QString filePanel(const TForm1& window) { return named<PanelStatusBar>(window, "StatusBar1")->panelText(TForm1::kFilePanel); }

// Types a capcode into Key 1 and leaves the field, as a user does.
void editKey1(TForm1& window, const char* capcode = "2000042") {
    // The click gives the field focus; parkFocus then takes the focus away, so the field's leave
    // handling runs and the typed capcode reaches the image.
    auto* field = named<QLineEdit>(window, "edtAddr1");
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, QString::fromLatin1(capcode));
    window.parkFocus();
}

// Exactly seven bytes of Key 1's capcode are read, whatever follows them.
std::string capcodeOfKey1(TForm1& window) { return std::string(window.image().keyTable[0].capcode, 7); }

using UnsavedEditsWindow = WindowFixture;

// The " *" mark follows whether the table differs from what was last saved, while the window title
// stays the same throughout.
TEST_F(UnsavedEditsWindow, TheFilePanelShowsTheNameAndTheMarkWhileTheTitleStays) {
    ScratchFolder folder;
    EXPECT_EQ(filePanel(*window), " Untitled");
    window->parkFocus();
    // Clicking into the field and leaving it without typing must not set the mark.
    QTest::mouseClick(named<QLineEdit>(*window, "edtAddr1"), Qt::LeftButton);
    window->parkFocus();
    EXPECT_EQ(filePanel(*window), " Untitled") << "a field left unchanged is no edit";

    editKey1(*window);
    EXPECT_EQ(filePanel(*window), " Untitled *");
    EXPECT_EQ(window->windowTitle(), "NV820 Zeda V1.0.5");

    // The save dialog answers with site.tbl, so the toolbar Save stores there and the panel takes
    // that name with no mark.
    prompter.fileAnswers.push_back(folder.file("site.tbl"));
    named<QToolButton>(*window, "SpeedButton4")->click();
    EXPECT_EQ(filePanel(*window), " site.tbl");

    named<QCheckBox>(*window, "chkCtl2")->click();  // Beep OFF, on the Config Page
    EXPECT_EQ(filePanel(*window), " site.tbl *");
    // A second click returns Beep OFF to its saved state and the mark goes away again, so a click
    // alone does not keep the mark.
    named<QCheckBox>(*window, "chkCtl2")->click();
    EXPECT_EQ(filePanel(*window), " site.tbl") << "undone by hand";

    // The panel stays beside the specified two, at the right edge.
    EXPECT_EQ(named<PanelStatusBar>(*window, "StatusBar1")->panelWidth(1), 100);
    // A right edge at width minus 1 means the file panel ends exactly at the bar's last pixel
    // column.
    EXPECT_EQ(named<PanelStatusBar>(*window, "StatusBar1")->panelRect(TForm1::kFilePanel).right(),
              named<PanelStatusBar>(*window, "StatusBar1")->width() - 1);
    // None of these steps asked the user anything.
    EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(UnsavedEditsWindow, OpenReadAndRestoreAskFirstAndCancelKeepsTheEdits) {
    editKey1(*window);
    // Open, Read and Restore each put the same question before doing anything of their own.
    const std::vector<std::pair<const char*, std::function<void()>>> commands = {
        {"Open", [&] { named<QToolButton>(*window, "SpeedButton3")->click(); }},
        {"Read", [&] { named<QToolButton>(*window, "SpeedButton5")->click(); }},
        {"Restore all factory settings", [&] { trigger(*window, "Restoreallfactorysettings1"); }},
    };
    for (const auto& [name, run] : commands) {
        SCOPED_TRACE(name);
        prompter.clear();
        // Cancel must stop each command at the question: no file dialog, no contact with the unit,
        // and the edit and the mark kept.
        prompter.boxAnswers.push_back(BoxResult::Cancel);
        run();
        ASSERT_EQ(prompter.boxes.size(), 1u) << "only the question: no dialog, no unit, no restore question";
        EXPECT_EQ(prompter.boxes[0].text, "Save the changes to Untitled?");
        EXPECT_EQ(prompter.boxes[0].caption, "NV820 Zeda");
        EXPECT_EQ(prompter.boxes[0].buttons, BoxButtons::SaveDiscardCancel);
        EXPECT_TRUE(prompter.dialogs.empty());
        EXPECT_EQ(capcodeOfKey1(*window), "2000042");
        EXPECT_EQ(filePanel(*window), " Untitled *");
    }

    // Discard lets Restore go on to its own question, and the factory keys come back.
    prompter.clear();
    // Discard answers the first question and Yes answers Restore's own, which has a different
    // caption; the factory capcode then replaces the edit.
    prompter.boxAnswers = {BoxResult::Discard, BoxResult::Yes};
    trigger(*window, "Restoreallfactorysettings1");
    ASSERT_EQ(prompter.boxes.size(), 2u);
    EXPECT_EQ(prompter.boxes[1].caption, "NV615N Zeda");
    EXPECT_EQ(capcodeOfKey1(*window), "1234560");
}

TEST_F(UnsavedEditsWindow, SaveFromTheQuestionSavesFirstAndACancelledSaveStopsTheOpen) {
    ScratchFolder folder;
    editKey1(*window);
    // When the save does not happen, the open dialog must never appear and the edit stays.
    prompter.boxAnswers.push_back(BoxResult::Save);  // the save dialog is then cancelled
    trigger(*window, "Open1");
    ASSERT_EQ(prompter.dialogs.size(), 1u);
    EXPECT_TRUE(prompter.dialogs[0].save) << "no open dialog after a cancelled save";
    EXPECT_EQ(capcodeOfKey1(*window), "2000042");

    prompter.clear();
    prompter.boxAnswers.push_back(BoxResult::Save);
    // The first answer saves kept.tbl; the second cancels the open dialog that follows, so the
    // window keeps the table it just saved.
    prompter.fileAnswers = {folder.file("kept.tbl"), std::nullopt};
    trigger(*window, "Open1");
    ASSERT_EQ(prompter.dialogs.size(), 2u);
    EXPECT_TRUE(prompter.dialogs[0].save);
    EXPECT_FALSE(prompter.dialogs[1].save);
    // 4116 bytes is the size of a saved table file here, which the closing test checks too.
    EXPECT_EQ(std::filesystem::file_size(folder / "kept.tbl"), 4116u);
    // The save cleared the mark even though the open was cancelled afterwards.
    EXPECT_EQ(filePanel(*window), " kept.tbl");
}

TEST_F(UnsavedEditsWindow, SaveFromTheQuestionWritesTheFileItNamesWithoutADialog) {
    ScratchFolder folder;
    // The Save dialog last chose x.tbl; the window then holds site1.tbl.
    prompter.fileAnswers = {folder.file("x.tbl")};
    // Saving as x.tbl and then opening the copy site1.tbl leaves the dialog's last choice
    // different from the window's file name.
    trigger(*window, "Save1");
    std::filesystem::copy_file(folder / "x.tbl", folder / "site1.tbl");
    prompter.fileAnswers = {folder.file("site1.tbl")};
    named<QToolButton>(*window, "SpeedButton3")->click();  // Open
    ASSERT_EQ(filePanel(*window), " site1.tbl");
    editKey1(*window);

    prompter.clear();
    // No dialog follows the Save answer, because the window already names site1.tbl as its file.
    prompter.boxAnswers = {BoxResult::Save};
    trigger(*window, "Restoreallfactorysettings1");  // then restores the factory keys
    ASSERT_FALSE(prompter.boxes.empty());
    EXPECT_EQ(prompter.boxes[0].text, "Save the changes to site1.tbl?");
    EXPECT_TRUE(prompter.dialogs.empty());
    // A second window on the same prompter reopens both files: site1.tbl must hold the edit, and
    // x.tbl the startup capcode.
    TForm1 reopened(prompter);
    prompter.fileAnswers = {folder.file("site1.tbl")};
    trigger(reopened, "Open1");
    EXPECT_EQ(capcodeOfKey1(reopened), "2000042");
    prompter.fileAnswers = {folder.file("x.tbl")};
    trigger(reopened, "Open1");
    EXPECT_EQ(capcodeOfKey1(reopened), "1234560") << "the file last named in the dialog is untouched";
}

// The window with the program's own boxes, closed with edits in it.
class ClosingWithEdits : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the window goes before the prompter it was built
    // with and before the folder.
    ScratchFolder folder;
    AnsweringBoxPrompter prompter;
    std::unique_ptr<TForm1> window;

    // Each test starts from a shown, active window with Key 1 edited and not saved.
    void SetUp() override {
        window = std::make_unique<TForm1>(prompter);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        editKey1(*window);
    }
};

TEST_F(ClosingWithEdits, ARealBoxAnsweredWithCancelDiscardAndSave) {
    // Cancel makes close() return false and leaves the window shown, with its edit.
    prompter.clicks.push_back(QMessageBox::Cancel);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(prompter.texts, std::vector<std::string>{"Save the changes to Untitled?"});
    EXPECT_EQ(capcodeOfKey1(*window), "2000042");

    // Save with a file answer lets Exit save first and then close the window.
    prompter.clicks.push_back(QMessageBox::Save);
    prompter.files.push_back(folder.file("before closing.tbl"));
    named<QAction>(*window, "Exit1")->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(std::filesystem::file_size(folder / "before closing.tbl"), 4116u);
}

TEST_F(ClosingWithEdits, DiscardClosesAndASaveCancelledInItsDialogKeepsTheWindow) {
    // Save is clicked but no file answer is queued, so the save dialog comes back empty and the
    // close is refused.
    prompter.clicks.push_back(QMessageBox::Save);  // then no file chosen
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(prompter.fileDialogs, 1);

    // Discard then closes; the two recorded texts show one question for each close.
    prompter.clicks.push_back(QMessageBox::Discard);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(prompter.texts.size(), 2u);
}

// With nothing edited, closing shows no box at all.
TEST(ClosingUnedited, AsksNothing) {
    AnsweringBoxPrompter prompter;
    TForm1 window(prompter);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(prompter.texts.empty());
}

using UnsavedEditsWithUnit = UnitWindowFixture;

TEST_F(UnsavedEditsWithUnit, WriteClearsTheMarkAndReadTakesTheUnitsName) {
    ScratchFolder folder;
    // The window links to the unit before the table is saved as hall.tbl.
    startUnit();
    link(*window);
    prompter.fileAnswers.push_back(folder.file("hall.tbl"));
    trigger(*window, "Save1");
    editKey1(*window);
    EXPECT_EQ(filePanel(*window), " hall.tbl *");
    QString behindTheBox;
    // whenShown reads the panel at the moment the success box appears, so the check proves the
    // mark was cleared before the box, not after it.
    prompter.whenShown = [&](const PromptedBox& box) {
        if (box.text == msg::kTransmitSuccess) behindTheBox = filePanel(*window);
    };
    named<QToolButton>(*window, "SpeedButton6")->click();
    prompter.whenShown = nullptr;
    EXPECT_EQ(prompter.texts().back(), msg::kTransmitSuccess);
    EXPECT_EQ(behindTheBox, " hall.tbl") << "the mark goes before the box shows";
    EXPECT_EQ(filePanel(*window), " hall.tbl") << "the unit holds the edits";

    editKey1(*window, "1999999");
    prompter.clear();
    prompter.whenShown = [&](const PromptedBox& box) {
        if (box.text == msg::kReadSuccess) behindTheBox = filePanel(*window);
    };
    // Read loads the unit's table, which still holds the capcode written above, so the second edit
    // is dropped as Discard allows.
    named<QToolButton>(*window, "SpeedButton5")->click();  // Discard, unscripted
    prompter.whenShown = nullptr;
    EXPECT_EQ(behindTheBox, " Untitled") << "no mark stands behind \"Read Sucess!\"";
    ASSERT_EQ(prompter.texts().size(), 2u);
    EXPECT_EQ(prompter.texts()[0], "Save the changes to hall.tbl?");
    EXPECT_EQ(prompter.texts()[1], msg::kReadSuccess);
    EXPECT_EQ(capcodeOfKey1(*window), "2000042");
    // Read drops the file name, so the panel shows Untitled with no mark.
    EXPECT_EQ(filePanel(*window), " Untitled");
}

TEST_F(UnsavedEditsWithUnit, AnOldModelAsksAfterItsMessageAndCancelKeepsTheWindowWithoutTheUnit) {
    // The simulated unit reports itself as an old model.
    sim::Faults oldModel;
    oldModel.oldModel = true;
    openWindowOnSimulatedUnit(oldModel);
    editKey1(*window);
    // Ok answers the old-model message, and Cancel the save question that follows it.
    prompter.boxAnswers = {BoxResult::Ok, BoxResult::Cancel};
    link(*window);
    EXPECT_EQ(prompter.texts(), (std::vector<std::string>{msg::kOldModel, "Save the changes to Untitled?"}));
    EXPECT_TRUE(window->isVisible());
    // Cancel keeps the window, but Write and Read stay disabled and the port is closed.
    EXPECT_FALSE(named<QAction>(*window, "Write1")->isEnabled());
    EXPECT_FALSE(named<QAction>(*window, "Read1")->isEnabled());
    EXPECT_FALSE(window->commPort().IsOpen());
    EXPECT_EQ(capcodeOfKey1(*window), "2000042");

    // The same unit again: the same end, and Discard lets the program end.
    prompter.clear();
    // On the next link, Discard lets the window close.
    prompter.boxAnswers = {BoxResult::Ok, BoxResult::Discard};
    named<QPushButton>(*window, "btnLink")->click();
    EXPECT_EQ(prompter.texts(), (std::vector<std::string>{msg::kOldModel, "Save the changes to Untitled?"}));
    EXPECT_FALSE(window->isVisible());
}

// With no edits there is nothing to ask, so the old-model message is the only box and the window
// closes.
TEST_F(UnsavedEditsWithUnit, AnOldModelEndsTheProgramAtOnceWhenNothingIsEdited) {
    sim::Faults oldModel;
    oldModel.oldModel = true;
    openWindowOnSimulatedUnit(oldModel);
    named<QPushButton>(*window, "btnLink")->click();
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{msg::kOldModel});
    EXPECT_FALSE(window->isVisible());
}

// ------------------------------------------------------------------ remembered

QSettings userStore() {
    // The same user-scope store the window reads and writes; each call opens it afresh.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("nv820-zeda"),
                     QStringLiteral("nv820-zeda"));
}

// The first window is destroyed at the end of its own scope, so the second run sees only what the
// first left in the user store.
TEST(RememberedWindow, PortPlaceAndFoldersComeBackInTheNextRun) {
    ScratchFolder folder;
    RecordingPrompter prompter;
    {
        TForm1 first(prompter);
        first.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
        named<QComboBox>(first, "cboComPort")->setCurrentIndex(4);
        // runClick makes the index change count as the user's own choice.
        first.runClick(named<QComboBox>(first, "cboComPort"));
        first.setGeometry(QRect(60, 70, 900, 720));
        prompter.fileAnswers.push_back(folder.file("site.tbl"));
        trigger(first, "Save1");
        ASSERT_TRUE(first.close());
    }
    // Only that the store lives under the program's name is checked; the path's form differs by
    // platform.
    EXPECT_TRUE(userStore().fileName().endsWith(QStringLiteral("nv820-zeda/nv820-zeda.conf")) ||
                userStore().fileName().contains(QStringLiteral("nv820-zeda")));

    prompter.clear();
    TForm1 next(prompter);
    // portExists is replaced before show, so the remembered index 4 counts as present.
    next.portExists = [](int index) { return index == 4; };
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    EXPECT_EQ(named<QComboBox>(next, "cboComPort")->currentIndex(), 4);
    EXPECT_EQ(next.comPortIndex(), 4);
    EXPECT_EQ(next.statusText(), " Ready");
    EXPECT_EQ(next.size(), QSize(900, 720));
    // Only the folders the two dialogs start in are checked.
    trigger(next, "Save1");
    trigger(next, "Open1");
    ASSERT_EQ(prompter.dialogs.size(), 2u);
    EXPECT_EQ(prompter.dialogs[0].request.initialFolder, folder.str()) << "Save's folder";
    // Open was never used, so it starts from startFolder rather than from Save's folder.
    EXPECT_EQ(prompter.dialogs[1].request.initialFolder, next.startFolder()) << "Open has none yet";
}

TEST(RememberedWindow, APortThatIsGoneFallsBackToCom1WithANote) {
    // Index 6 is shown as COM 7, since index 0 is COM 1.
    userStore().setValue(QStringLiteral("serial/comPort"), 6);
    RecordingPrompter prompter;
    TForm1 window(prompter);
    // No port exists, so index 0 is chosen and the reason goes to the status text rather than to a
    // box.
    window.portExists = [](int) { return false; };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.comPortIndex(), 0);
    EXPECT_EQ(named<QComboBox>(window, "cboComPort")->currentIndex(), 0);
    EXPECT_EQ(window.statusText(), " COM 7 is gone; COM 1 is chosen instead.");
    EXPECT_TRUE(prompter.boxes.empty());
}

TEST(RememberedWindow, APlaceOnNoScreenIsIgnoredButTheSizeIsKept) {
    // A stored place far off every screen.
    userStore().setValue(QStringLiteral("window/geometry"), QRect(9000, 9000, 880, 700));
    RecordingPrompter prompter;
    TForm1 window(prompter);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The size is kept; the window is moved so that its centre lies on the primary screen.
    EXPECT_EQ(window.size(), QSize(880, 700));
    EXPECT_LT(window.x(), 9000);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(window.geometry().center()));
}

TEST(RememberedWindow, NothingGoesIntoTheRegisterSettingsFile) {
    ScratchFolder folder;
    const std::filesystem::path was = std::filesystem::current_path();
    // The window runs in the scratch folder, so the settings file it writes lands there and can be
    // read afterwards.
    std::filesystem::current_path(folder.path());
    {
        RecordingPrompter prompter;
        TForm1 window(prompter);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        named<QComboBox>(window, "cboComPort")->setCurrentIndex(2);
        window.runClick(named<QComboBox>(window, "cboComPort"));
        window.close();
    }
    // The old folder is restored only after the window has been destroyed at the end of its scope.
    std::filesystem::current_path(was);
    // The file must hold neither the port nor the geometry, while the user store holds the chosen
    // index 2.
    const std::string ini = readText(folder.file("NV8202485E.ini"));
    EXPECT_EQ(ini.find("comPort"), std::string::npos);
    EXPECT_EQ(ini.find("geometry"), std::string::npos);
    EXPECT_EQ(userStore().value(QStringLiteral("serial/comPort")).toInt(), 2);
}

// ------------------------------------------------------------------ keyboard

using KeyboardWindow = WindowFixture;

TEST_F(KeyboardWindow, OpenAndSaveKeysFollowTheMode) {
    // In Normal Mode Ctrl+O opens a dialog with the table filter and Ctrl+S a save dialog.
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(prompter.dialogs.size(), 2u);
    EXPECT_FALSE(prompter.dialogs[0].save);
    EXPECT_EQ(prompter.dialogs[0].request.filter, "Table files (*.tbl)|*.tbl");
    EXPECT_TRUE(prompter.dialogs[1].save);

    prompter.clear();
    // In S29 Mode Ctrl+S does nothing and Ctrl+O opens the image file's dialog, whose filter
    // starts with the S29 pattern.
    window->switchToS29Mode();
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(prompter.dialogs.size(), 1u) << "S29 Mode has no Save";
    EXPECT_EQ(prompter.dialogs[0].request.filter.rfind("S29 File[*.s29]|", 0), 0u) << "the image file's Open";
    EXPECT_EQ(named<QAction>(*window, "Open2")->shortcut().toString(), QStringLiteral("Ctrl+O"));

    prompter.clear();
    // Switching back gives Ctrl+O the table Open again.
    trigger(*window, "NormalMode1");
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(prompter.dialogs.size(), 1u);
    EXPECT_EQ(prompter.dialogs[0].request.filter, "Table files (*.tbl)|*.tbl");
}

TEST_F(KeyboardWindow, F1OpensTheGuide) {
    // F1 creates the guide window, which must show and contain the text of the unsaved-edits
    // question.
    QTest::keyClick(window.get(), Qt::Key_F1);
    UserGuideWindow* guide = window->userGuideWindow();
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->isVisible());
    EXPECT_TRUE(guide->browser()->toPlainText().contains(QStringLiteral("Save the changes to <name>?")));
}

TEST_F(KeyboardWindow, AccessKeysOpenTheMenus) {
    // Alt with each menu's access letter opens that menu; QTRY_VERIFY waits because the menu opens
    // through the event loop, and each menu is hidden again so the next key reaches the window.
    for (const auto& [key, menu] : {std::pair{Qt::Key_P, named<QMenu>(*window, "Page1")},
                                    std::pair{Qt::Key_R, named<QMenu>(*window, "ToFlash2")},
                                    std::pair{Qt::Key_S, named<QMenu>(*window, "System1")}}) {
        QTest::keyClick(window.get(), key, Qt::AltModifier);
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
    }
}

using KeyboardWithUnit = UnitWindowFixture;

TEST_F(KeyboardWithUnit, CtrlLLinksAsTheButtonTellsInItsTooltip) {
    // The tooltip names the shortcut, and Ctrl+L must link just as the button does, which enables
    // Read.
    EXPECT_EQ(named<QPushButton>(*window, "btnLink")->toolTip(), QStringLiteral("Link (Ctrl+L)"));
    startUnit();
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{msg::kConnectionSuccess});
    EXPECT_TRUE(named<QAction>(*window, "Read1")->isEnabled());
}

} // namespace
} // namespace nv::test
