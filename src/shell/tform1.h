#pragma once
// The main window: the menus, the toolbar, the frequency, serial and baud
// rows, the status bar, the modes and the proportional re-layout, and the
// wiring between the panels that do the work:
//   key_pages          the nineteen key rows and the Baud list
//   config_page        the Config Page and the baud row's switches
//   synth/gui          the System page (SystemPageEditor)
//   device_controller  the port and the device commands
// Every widget is the window's own; other code finds a control by its object
// name, which users and files see and which never changes.
//
// The class is split over several source files by concern:
//   tform1.cpp           structure, start-up and close, menus, toolbar, status
//                        bar, focus parking
//   tform1_commands.cpp  the command table: every command's action, caption,
//                        shortcut, handler and rule during a transfer
//   tform1_tablefile.cpp Open, Save, Restore all factory settings
//   tform1_synth.cpp     frequency field, register settings load/save
//   tform1_device.cpp    Link, Reset, Write, Read
//   tform1_image.cpp     opening an S29 image file
//   tform1_dialogs.cpp   the dialogs and the commands that show them
//   tform1_modes.cpp     Normal and S29 Mode, the proportional re-layout
//   tform1_ports.cpp     the Serial Ports dialog

#include "common/prompter.h"
#include "config/image_file.h"
#include "config/unit_image.h"
#include "shell/layout_baseline.h"
#include "shell/remembered_settings.h"
#include "shell/unsaved_edits.h"
#include "synth/pll_register_set.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QShortcut;
class QTabWidget;
class QToolButton;
class TAboutBox;
class TConfig_PwdDlg;
class TfrmCap;
class TPasswordDlg;

namespace nv {
class ByteLink;
class CapcodeFields;
class ConfigPage;
class ControlEvents;
class DeviceController;
class KeyPages;
class PanelStatusBar;
class PortLabel;
class ScaledStyle;
class SystemPageEditor;
class TfrmConn;
class UserGuideWindow;
class WindowUiHooks;
} // namespace nv

// What Write programs: the table image, or in S29 Mode an image file.
enum class ProgramMode { Normal, S29 };

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // What the device commands talk through, made with the window: a serial
    // port unless a test puts another link in its place.
    using LinkFactory = std::function<std::unique_ptr<nv::ByteLink>()>;

    // Runs the creation steps; the showing steps run when the window is first shown.
    explicit TForm1(nv::Prompter& prompter, QWidget* parent = nullptr, LinkFactory linkFactory = {});
    ~TForm1() override;

    nv::UnitImage& image() { return m_image; }
    nv::UiHooks& uiHooks();
    nv::Prompter& prompter() { return m_prompter; }
    nv::WindowUiHooks& windowUiHooks();

    // The panels.
    nv::KeyPages& keyPages() { return *m_keyPages; }
    nv::SystemPageEditor& systemPage() { return *m_systemPage; }

    // Text of status panel 1 (" Ready" at start).
    QString statusText() const;
    void setStatusText(const QString& text);

    // Shows "Normal Mode" and "S29 Mode" in the System menu (--s29).
    void showModeSwitches();

    // Gives the focus to Edit1, so the field being edited runs its leave handling.
    void parkFocus();

    // Runs the click handler bound to a list or check box, as a user's click would.
    void runClick(QObject* control);
    // Sets a box programmatically; runs its click handler exactly when the state
    // changes (a box set to the state it shows runs nothing).
    void setBoxChecked(QCheckBox* box, bool checked);
    // Moves the focus to a control without running its enter handler (for a
    // leave check that sends the user back to the field they left).
    void refocus(QWidget* control);

    // Window state other parts read.
    ProgramMode programMode() const { return m_programMode; }
    // The working directory when the window was created.
    const std::string& startFolder() const { return m_startFolder; }
    // 0..15: "COM1".."COM16".
    int comPortIndex() const { return m_comPortIndex; }

    // S29 Mode without its password dialog (the dialog's OK, and tests).
    void switchToS29Mode();

    // ---- Refreshes: the pages show the image ----
    void refreshKeyFields();
    void refreshConfigPage();
    void refreshWindowFromImage();

    // Another copy runs in the start folder: this one says so when it
    // starts and leaves the settings file to it. Called before the window shows.
    void leaveSettingsToAnotherCopy() { m_settingsLeftToAnotherCopy = true; }

    // The synthesizer's register words and fields; the words are the image's
    // pllWords.
    nv::PllRegisterSet& registers() { return m_registers; }
    // The one serial port of the program, for as long as the window lives.
    nv::ByteLink& commPort();
    // Whether a device command is waiting for the unit. Its waits let window
    // events through; commands that must not run meanwhile are held back
    // where they are dispatched.
    bool deviceBusy() const;
    // The image Write programs in S29 Mode; kept until the next load, across modes.
    const nv::ProgramImage& s29Image() const { return m_s29Image; }
    // The window's size and every control's place and font at creation.
    const nv::LayoutBaseline& layoutBaseline() const { return m_layoutBaseline; }

    // ---- What a desktop user expects (tform1_desktop.cpp) ----
    // Not in the original window: the user guide (on the bar beside About,
    // F1), Ctrl+L for Link, the file name and modified mark in a status panel
    // of their own, the question before edits are lost, and what is
    // remembered between runs.
    static constexpr int kFilePanel = 2;
    nv::UserGuideWindow* userGuideWindow() const;
    const nv::UnsavedEdits& unsavedEdits() const { return m_unsaved; }
    // Brings the modified mark in line with the image (after every handler).
    void updateUnsavedMark();
    // Whether a remembered COM port (index 0..15) still leads to a device;
    // tests replace it before the window is first shown.
    std::function<bool(int comPortIndex)> portExists;
    // The end ordered for an old-model unit, asked first: false when the user
    // kept the window open (then without Read and Write), and while the Link
    // that found it still runs (the window closes as it ends).
    bool closeForOldModel();
    // The status note while a close waits for a transfer to end.
    static constexpr const char* kClosingAfterTransfer = "A transfer to the unit is running; the window closes when it ends";

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

signals:
    // A command passed the transfer gate and is about to run its handler
    // (named as in the window).
    void commandStarted(const QString& handler);

private:
    // ---- The commands (tform1_commands.cpp) ----
    // What a command does while a device command waits for the unit.
    enum class DuringTransfer {
        Runs,         // at once
        WaitsForEnd,  // runs, and its effect waits for the transfer's end (Exit)
        Refused,      // nothing; the user can press it again once the transfer ended
    };
    // In which mode a command holds its shortcut.
    enum class ShortcutIn { EveryMode, NormalMode, S29Mode };
    // One command of the window: its action is named objectName + "Action"
    // where a control of its own (a button) already holds the object name.
    struct Command {
        const char* objectName;
        const char* caption;  // menu text, or the button's tool tip
        QKeySequence shortcut;
        ShortcutIn shortcutIn;
        const char* handlerName;
        void (TForm1::*handler)();
        DuringTransfer duringTransfer;
        bool isButton;
    };
    static std::vector<Command> commands();
    // One action per command, made before the menus, the tool bar and the
    // buttons that show them.
    void createCommandActions();
    QAction* command(const char* objectName) const;
    // A button runs its command's action.
    void showCommand(QAbstractButton& button, const char* objectName);
    // Runs a command: the one gate of commands during a transfer; an error
    // escaping it is shown in the error box.
    void runCommand(const Command& command);
    void applyModeShortcuts();  // Ctrl+O and Ctrl+S go to the mode's own File menu

    // ---- The command handlers ----
    void Open1Click();
    void Save1Click();
    void Restoreallfactorysettings1Click();
    void Exit1Click();
    void Open2Click();
    void SetCapcode1Click();
    void Write1Click();
    void Read1Click();
    void SerialPorts1Click();
    void NormalMode1Click();
    void S29Mode1Click();
    void System2Click();
    void About1Click();
    void UserGuide1Click();
    void btnLinkClick();
    void btResetClick();

    void buildMenus();
    void buildToolBar(QWidget* client);
    void buildFrequencyGroup(QWidget* client);
    void buildSerialGroup(QWidget* client);
    void buildBaudGroup(QWidget* client);
    void buildPages(QWidget* client);
    void buildStatusBar();
    void bindAll();
    void guardUnitTexts();
    // A close asked for while a transfer or the Link's attempts run waits for
    // them; the command that ran them closes the window as it returns.
    void closeAfterTransfer();
    void closeIfAskedDuringTransfer();
    bool m_closeAfterTransfer = false;
    bool m_linkRunning = false;
    // Runs the leave rule of the field being edited, as leaving it would,
    // and gives it the focus back: false when the rule refused its value.
    bool commitFieldBeingEdited();
    bool mayParkOnMouseMove() const;
    void parkOnMouseMove();
    void forgetToolbarHover(QPoint cursor);
    void guarded(const std::function<void()>& handler);

    // ---- Window life (tform1.cpp) ----
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormResize();
    void StatusBar1DrawPanel(int panel, const QRect& rect);

    // ---- What a desktop user expects (tform1_desktop.cpp) ----
    void addDesktopComforts();      // at the end of the window's creation
    void restoreRememberedPlace();  // size and place, before the first showing
    void startTrackingEdits();      // at the end of the first showing
    void restoreRememberedPort();
    void rememberForNextRun();      // when the window closes
    // Before edits would be lost: asks, and says whether the command may go on.
    bool mayDiscardEdits();
    // Save's work: true when the table file was written.
    bool saveTableFile();
    // The question's Save: to the file it names, or, for "Untitled", Save's.
    bool saveNamedTableFile();
    bool writeTableFile(const std::string& path);
    // Whether a table the command-line tool calls damaged may be loaded: asks.
    bool mayOpenDamagedTable(const std::filesystem::path& path);
    // After a Write of the table image ended in "Transmit Success!", and after a Read.
    void unitHoldsTheEdits();
    void unitWasRead();
    std::string dialogFolder(nv::FileFolder which) const;
    void rememberFolderOf(nv::FileFolder which, const std::string& chosen);
    nv::UnsavedEdits m_unsaved;
    bool m_trackingEdits = false;
    std::unique_ptr<nv::RememberedSettings> m_remembered;
    QPointer<nv::UserGuideWindow> m_guide;

    // ---- Dialogs and modes (tform1_dialogs.cpp, tform1_modes.cpp) ----
    void createDialogs();
    void fillAboutBox();  // start-up step S2
    void recordLayoutBaseline();

    // ---- Synthesizer (tform1_synth.cpp) ----
    void frequencyKeyPress(QChar& key);
    void frequencyExit();
    void showFrequency();
    void loadRegisterSettings();   // start-up step S5
    void unpackRegisters();        // words into fields
    void restoreFactoryRegisters();
    void saveRegisterSettings();   // on close
    std::string registerSettingsPath() const;
    bool m_settingsLeftToAnotherCopy = false;

    // ---- Image programming (tform1_image.cpp) ----
    void LoadImageFile();

    nv::Prompter& m_prompter;
    nv::UnitImage m_image;
    nv::PllRegisterSet m_registers{m_image};
    nv::ProgramImage m_s29Image;
    std::unique_ptr<nv::WindowUiHooks> m_uiHooks;
    nv::ControlEvents* m_events = nullptr;
    std::unique_ptr<nv::CapcodeFields> m_capcodes;
    std::unique_ptr<nv::KeyPages> m_keyPages;
    std::unique_ptr<nv::ConfigPage> m_configPage;
    std::unique_ptr<nv::SystemPageEditor> m_systemPage;
    std::unique_ptr<nv::DeviceController> m_device;
    LinkFactory m_linkFactory;
    nv::LayoutBaseline m_layoutBaseline;
    // Owned by the window as its child, so it outlives every control using it.
    nv::ScaledStyle* m_scaledStyle = nullptr;
    bool m_shown = false;
    bool m_closed = false;
    ProgramMode m_programMode = ProgramMode::Normal;
    std::string m_startFolder;
    int m_comPortIndex = 0;

    // The file dialogs' settings; shown through the prompter.
    nv::FileDialogRequest OpenDialog1;
    nv::FileDialogRequest SaveDialog1;

    // Controls with a role of their own.
    QWidget* ToolBar1 = nullptr;  // the strip along the top holding the four buttons
    QGroupBox* groupNewFreq = nullptr;
    QLineEdit* edtNewFreq = nullptr;
    QComboBox* cboComPort = nullptr;
    QPushButton* btReset = nullptr;
    QLabel* lblVersion = nullptr;
    nv::PortLabel* lblPortTarget = nullptr;  // what the chosen COM name leads to
    QGroupBox* GroupBox3 = nullptr;
    QTabWidget* pacCapMsg = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* tabSystem = nullptr;
    nv::PanelStatusBar* StatusBar1 = nullptr;
    QProgressBar* PB1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* lblFilename = nullptr;
    QLabel* lblS29Mode = nullptr;  // shown while S29 Mode lasts

    // Menus whose items the modes show and hide.
    QMenu* File1 = nullptr;
    QMenu* File2 = nullptr;
    QMenu* Page1 = nullptr;
    QMenu* System1 = nullptr;
    QAction* Write1 = nullptr;
    QAction* Read1 = nullptr;
    QAction* NormalMode1 = nullptr;
    QAction* S29Mode1 = nullptr;

    // Dialogs, created right after the window, in this order, and living as long as it.
    TAboutBox* AboutBox = nullptr;
    TConfig_PwdDlg* Config_PwdDlg = nullptr;
    TfrmCap* frmCap = nullptr;
    TPasswordDlg* PasswordDlg = nullptr;
    nv::TfrmConn* frmConn = nullptr;
};
