#pragma once
// The main window. Its controls carry the names the rest of the program and
// the tests reach them by; one handler serves a whole family of per-key
// controls and finds its key through the control's Tag.
//
// The class is split over several source files by concern, so each area can
// be worked on alone:
//   tform1.cpp           structure, control arrays, start-up and close, menus,
//                        toolbar, status bar, focus parking, event plumbing
//   tform1_editing.cpp   editing handlers and the refresh operations
//   tform1_tablefile.cpp Open, Save, Restore all factory settings
//   tform1_synth.cpp     frequency field, register settings load/save
//   tform1_device.cpp    Link, Reset, Write, Read
//   tform1_image.cpp     opening an S29 image file
//   tform1_dialogs.cpp   the dialogs and the commands that show them
//   tform1_modes.cpp     Normal and S29 Mode, the proportional re-layout
//   tform1_ports.cpp     the Serial Ports dialog

#include "config/unit_image.h"
#include "link/image_programming.h"
#include "shell/control_array.h"
#include "shell/layout_baseline.h"
#include "shell/prompter.h"
#include "shell/remembered_settings.h"
#include "shell/unsaved_edits.h"
#include "synth/gui/system_page.h"
#include "synth/pll_register_set.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPainter;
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
class ControlEvents;
class MemoEdit;
class PanelStatusBar;
class WindowUiHooks;
class PortLabel;
class TfrmConn;
class UserGuideWindow;
} // namespace nv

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
    int ProgramMode = 0;        // 0 Normal Mode, 1 S29 Mode
    std::string StartFolder;    // working directory when the window was created
    int ComPortIndex = 0;       // 0..15: "COM1".."COM16"

    // Control arrays, indexed by Tag.
    nv::ControlArray<QLineEdit> edtAddr{"edtAddr", 52};
    nv::ControlArray<QComboBox> cboType{"cboType", 20};
    nv::ControlArray<QComboBox> cboFunBit{"cboFunBit", 20};
    nv::ControlArray<QCheckBox> chkCan{"chkCan", 20};
    nv::ControlArray<QLineEdit> edtCanLen{"edtCanLen", 20};
    nv::ControlArray<nv::MemoEdit> memCanMsg{"memCanMsg", 20};
    nv::ControlArray<QLabel> lblHexR{"lblHexR", 8};
    nv::ControlArray<QLabel> lblReg{"lblReg", 8};

    // Controls with a role of their own.
    QWidget* ToolBar1 = nullptr;     // the strip along the top holding the four buttons
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QGroupBox* groupNewFreq = nullptr;
    QLineEdit* edtNewFreq = nullptr;
    QGroupBox* GroupBox16 = nullptr;
    QComboBox* cboComPort = nullptr;
    QPushButton* btReset = nullptr;
    QPushButton* btnLink = nullptr;
    QLabel* lblFirmwareVer = nullptr;
    QLabel* lblVersion = nullptr;
    nv::PortLabel* lblPortTarget = nullptr;  // what the chosen COM name leads to
    QGroupBox* GroupBox3 = nullptr;
    QComboBox* cboBaud = nullptr;
    QCheckBox* chkCtl1 = nullptr;
    QCheckBox* chkSTE = nullptr;
    QComboBox* cboExpans = nullptr;
    QLabel* lblExpans = nullptr;
    QTabWidget* pacCapMsg = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet5 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QWidget* tabSystem = nullptr;
    QGroupBox* grpKeys1 = nullptr;  // the group of "Pager DataBase 1"
    QGroupBox* grpKeys2 = nullptr;
    QGroupBox* grpKeysF = nullptr;
    nv::PanelStatusBar* StatusBar1 = nullptr;
    QProgressBar* PB1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* lblFilename = nullptr;

    // Config page.
    QGroupBox* grpFreq = nullptr;
    QCheckBox* chkCtl2 = nullptr;
    QCheckBox* chkWaveOut = nullptr;
    QCheckBox* chkCPanel = nullptr;
    QComboBox* cboHeartBeat = nullptr;
    QComboBox* cboRepTime = nullptr;
    QComboBox* cboTimeout = nullptr;
    QCheckBox* chkCtl5 = nullptr;
    QComboBox* cboRepTime1 = nullptr;
    QComboBox* cboTimeout1 = nullptr;
    QComboBox* cboLEDMode = nullptr;
    QCheckBox* chkCtl4 = nullptr;
    QLineEdit* edtAddr52 = nullptr;
    QLineEdit* edtTimeoutMsg = nullptr;
    QCheckBox* chkCtl3 = nullptr;
    QLineEdit* edtAddr51 = nullptr;
    QLineEdit* edtOnString = nullptr;

    // Menu bar.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* Restoreallfactorysettings1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* File2 = nullptr;
    QAction* Open2 = nullptr;
    QMenu* Page1 = nullptr;
    QAction* SetCapcode1 = nullptr;
    QMenu* ToFlash2 = nullptr;
    QAction* Write1 = nullptr;
    QAction* Read1 = nullptr;
    QMenu* System1 = nullptr;
    QAction* NormalMode1 = nullptr;
    QAction* S29Mode1 = nullptr;
    QAction* SerialPorts1 = nullptr;      // Program > Serial Ports...
    QAction* System2 = nullptr;
    QAction* About1 = nullptr;

    // The file dialogs' settings; shown through the prompter.
    nv::FileDialogRequest OpenDialog1;
    nv::FileDialogRequest SaveDialog1;

    // ---- Window life (tform1.cpp) ----
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormResize();
    void cboComPortClick(QObject* Sender);
    void FormMouseMove(QObject* Sender);
    void GroupBox3MouseMove(QObject* Sender);
    void StatusBar1DrawPanel(int panel, const QRect& rect);

    // ---- Menu commands without an editing, file or device body (tform1.cpp) ----
    void Exit1Click();

    // ---- Dialogs (tform1_dialogs.cpp) ----
    // Created right after the window, in this order, and living as long as it.
    TAboutBox* AboutBox = nullptr;
    TConfig_PwdDlg* Config_PwdDlg = nullptr;
    TfrmCap* frmCap = nullptr;
    TPasswordDlg* PasswordDlg = nullptr;
    nv::TfrmConn* frmConn = nullptr;
    void SetCapcode1Click();
    void S29Mode1Click();
    void SerialPorts1Click();
    void System2Click();
    void About1Click();

    // ---- Modes and re-layout (tform1_modes.cpp) ----
    void switchToS29Mode();
    void NormalMode1Click();
    // The window's size and every control's place and font at creation.
    const nv::LayoutBaseline& layoutBaseline() const { return m_layoutBaseline; }

    // ---- Editing handlers and refreshes (tform1_editing.cpp) ----
    void edtAddrEnter(QObject* Sender);
    void edtAddrKeyPress(QObject* Sender, QChar& Key);
    void edtAddrExit(QObject* Sender);
    void cboType17Click(QObject* Sender);
    void cboFunBit1Click(QObject* Sender);
    void chkCan17Click(QObject* Sender);
    void memCanMsg17KeyPress(QObject* Sender, QChar& Key);
    void memCanMsg17KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void memCanMsg17KeyUp(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void memCanMsg17Exit(QObject* Sender);
    void cboBaudClick(QObject* Sender);
    void chkCtl1Click(QObject* Sender);
    void chkCtl2Click(QObject* Sender);
    void chkCtl3Click(QObject* Sender);
    void chkCtl4Click(QObject* Sender);
    void chkCtl5Click(QObject* Sender);
    void chkWaveOutClick(QObject* Sender);
    void chkCPanelClick(QObject* Sender);
    void chkSTEClick(QObject* Sender);
    void cboTimeoutClick(QObject* Sender);
    void cboRepTimeClick(QObject* Sender);
    void cboTimeout1Click(QObject* Sender);
    void cboRepTime1Click(QObject* Sender);
    void cboLEDModeClick(QObject* Sender);
    void cboHeartBeatClick(QObject* Sender);
    void cboExpansClick(QObject* Sender);
    void edtAddr51Enter(QObject* Sender);
    void edtAddr51KeyPress(QObject* Sender, QChar& Key);
    void edtAddr51Exit(QObject* Sender);
    void edtAddr52Exit(QObject* Sender);
    void edtOnStringExit(QObject* Sender);
    void edtTimeoutMsgExit(QObject* Sender);
    void edtDelay1Enter(QObject* Sender);
    void edtDelayKeyPress(QObject* Sender, QChar& Key);
    void refreshKeyFields();
    void refreshConfigPage();
    void refreshWindowFromImage();

    // ---- Table file (tform1_tablefile.cpp) ----
    void Open1Click();
    void Save1Click();
    void Restoreallfactorysettings1Click();

    // ---- Synthesizer (tform1_synth.cpp) ----
    void edtNewFreqExit(QObject* Sender);
    void showFrequency();
    void loadRegisterSettings();   // start-up step S5
    void packRegisters();          // start-up step S6, fields into words
    void unpackRegisters();        // words into fields
    void restoreFactoryRegisters();
    void saveRegisterSettings();   // on close
    // The synthesizer's register words and fields; the words are the image's
    // pllWords. The System page sets its onPacked to refill the bit grid.
    nv::PllRegisterSet& registers() { return m_registers; }

    // ---- System page (tform1_synth.cpp) ----
    nv::SystemPageControls systemPage;  // chkRF_PD, cboFM, edtRF_TOC, StringGrid1, ...
    void fillBitGrid();
    void refreshSystemPage();
    void edtRF_TOCKeyPress(QObject* Sender, QChar& Key);
    void edtRF_TOCExit(QObject* Sender);
    void StringGrid1DrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& Rect);
    void StringGrid1SelectCell(int ACol, int ARow);

    // ---- Device (tform1_device.cpp) ----
    void btnLinkClick();
    void btResetClick();
    void Write1Click();
    void Read1Click();
    // The one serial port of the program, for as long as the window lives.
    nv::ByteLink& commPort();
    // Whether a device command is waiting for the unit. Its waits let window
    // events through, so commands that replace or assemble the image (Open,
    // Save, Restore) check this and wait for the transfer to end.
    bool deviceBusy() const;

    // ---- Image programming (tform1_image.cpp) ----
    void Open2Click();
    void LoadImageFile();
    // The image Write programs in S29 Mode; kept until the next load, across modes.
    const nv::ProgramImage& s29Image() const { return m_s29Image; }

    // ---- What a desktop user expects (tform1_desktop.cpp) ----
    // Not in the original window: the user guide (on the bar beside About,
    // F1), Ctrl+L for Link, the file name and modified mark in a status panel
    // of their own, the question before edits are lost, and what is
    // remembered between runs.
    QAction* UserGuide1 = nullptr;
    QShortcut* LinkShortcut = nullptr;
    static constexpr int kFilePanel = 2;
    void UserGuide1Click();
    nv::UserGuideWindow* userGuideWindow() const;
    const nv::UnsavedEdits& unsavedEdits() const { return m_unsaved; }
    // Brings the modified mark in line with the image (after every handler).
    void updateUnsavedMark();
    // Whether a remembered COM port (index 0..15) still leads to a device;
    // tests replace it before the window is first shown.
    std::function<bool(int comPortIndex)> portExists;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

signals:
    // A menu or toolbar command is about to run its handler (named as in the window).
    void commandStarted(const QString& handler);

private:
    void buildMenus();
    void buildToolBar(QWidget* client);
    void buildFrequencyGroup(QWidget* client);
    void buildSerialGroup(QWidget* client);
    void buildBaudGroup(QWidget* client);
    void buildPages(QWidget* client);
    QGroupBox* buildKeyPage(QWidget* page, int firstKey, int keyCount, int groupHeight);
    void buildConfigPage(QWidget* page);
    void buildStatusBar();
    void buildControlArrays();
    void bindAll();
    // Runs a menu or toolbar command; an error escaping it is shown in the error box.
    void runCommand(const QByteArray& handlerName, void (TForm1::*command)());
    bool mayParkOnMouseMove() const;
    void forgetToolbarHover(QPoint cursor);
    void guarded(const std::function<void()>& handler);

    nv::Prompter& m_prompter;
    nv::UnitImage m_image;
    std::unique_ptr<nv::WindowUiHooks> m_uiHooks;
    nv::ControlEvents* m_events = nullptr;
    bool m_shown = false;
    bool m_closed = false;

    // ---- What a desktop user expects (tform1_desktop.cpp): private members and helpers ----
    void addDesktopComforts();      // at the end of the window's creation
    void restoreRememberedPlace();  // size and place, before the first showing
    void startTrackingEdits();      // at the end of the first showing
    void restoreRememberedPort();
    void rememberForNextRun();      // when the window closes
    // Before edits would be lost: asks, and says whether the command may go on.
    bool mayDiscardEdits();
    // Save's work: true when the table file was written.
    bool saveTableFile();
    std::string dialogFolder(nv::FileFolder which) const;
    void rememberFolderOf(nv::FileFolder which, const std::string& chosen);
    void applyModeShortcuts();      // Ctrl+O and Ctrl+S go to the mode's own File menu
    void keptOpenAfterOldModel();
    nv::UnsavedEdits m_unsaved;
    bool m_trackingEdits = false;
    std::unique_ptr<nv::RememberedSettings> m_remembered;
    QPointer<nv::UserGuideWindow> m_guide;

    // ---- Dialogs and modes (tform1_dialogs.cpp, tform1_modes.cpp): private members and helpers ----
    void createDialogs();
    void fillAboutBox();  // start-up step S2
    nv::TfrmConn* createConnectionDialog();  // tform1_device.cpp: it drives the device link
    void recordLayoutBaseline();
    nv::LayoutBaseline m_layoutBaseline;

    // ---- Editing (tform1_editing.cpp): private members and helpers ----
    void capcodeExit(QObject* Sender, int fieldIndex);
    // The capcode field whose leave check refused its text last, with that
    // text. While the field still has the focus and shows it, nothing has
    // changed that a new check could judge otherwise.
    struct RefusedCapcode {
        QPointer<QLineEdit> field;
        QString text;
        bool stillShown() const;
    };
    RefusedCapcode m_refusedCapcode;

    // ---- Table file (tform1_tablefile.cpp): private members and helpers ----

    // ---- Synthesizer (tform1_synth.cpp): private members and helpers ----
    nv::PllRegisterSet m_registers{m_image};
    std::string registerSettingsPath() const;
    void buildSystemPage(QWidget* page);
    void bindSystemPage();
    // The grid cell the user selected last; -1 while none is.
    int m_selectedColumn = -1;
    int m_selectedRow = -1;

    // ---- Image programming (tform1_image.cpp): private members and helpers ----
    nv::ProgramImage m_s29Image;

    // ---- Device (tform1_device.cpp): private members and helpers ----
    struct DeviceLink;  // the port, the frame layer and the operations on them
    struct DeviceLinkDeleter {
        void operator()(DeviceLink* link) const;
    };
    std::unique_ptr<DeviceLink, DeviceLinkDeleter> m_device;
    LinkFactory m_linkFactory;
    DeviceLink& device();
};
