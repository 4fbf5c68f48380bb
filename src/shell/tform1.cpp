// The main window's structure, its control arrays, start-up and close, menus,
// toolbar, status bar, focus parking, and the binding of each control to its
// named handlers.

#include "shell/tform1.h"

#include "config/editing_rules.h"
#include "link/frame_layer.h"
#include "link/port_names.h"
#include "shell/capcode_fields.h"
#include "shell/config_page.h"
#include "shell/device_controller.h"
#include "shell/key_pages.h"
#include "shell/menu_mnemonics.h"
#include "shell/page_switch_guard.h"
#include "shell/panel_status_bar.h"
#include "shell/port_label.h"
#include "shell/toolbar_glyphs.h"
#include "shell/unit_text_guard.h"
#include "shell/window_ui_hooks.h"
#include "synth/gui/system_page_editor.h"
#include "widgets/control_building.h"
#include "widgets/control_events.h"
#include "widgets/design_font.h"
#include "widgets/memo_edit.h"
#include "widgets/startup_sequence.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <filesystem>

namespace {

constexpr int kClientWidth = 797;
constexpr int kClientHeight = 587;  // below the menu bar, status bar included
constexpr int kStatusBarHeight = 19;
constexpr int kToolBarHeight = 27;
constexpr int kProgressPanelWidth = 370;
constexpr int kStatusPanelWidth = 100;

const char* const kWindowCaption = "NV820 Zeda V1.0.5";
const char* const kS29ModeNotice =
    "S29 Mode\n\nWrite programs the image file named above into the unit's image area. "
    "Choose System > Normal Mode to edit the pager database again.";

// The design fonts are Windows fonts; where they are missing, take the nearest
// metric match rather than the platform's (often much wider) default face.
void substituteDesignFonts() {
    const QStringList sans{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")};
    for (const char* family : {"MS Sans Serif", "Microsoft Sans Serif", "Tahoma"})
        QFont::insertSubstitutions(QString::fromLatin1(family), sans);
}

using nv::addLabel;
using nv::fontOf;
using nv::paintText;
using nv::place;

} // namespace

TForm1::TForm1(nv::Prompter& prompter, QWidget* parent, LinkFactory linkFactory)
    : QMainWindow(parent), m_prompter(prompter), m_linkFactory(std::move(linkFactory)) {
    setObjectName(QStringLiteral("Form1"));
    m_events = new nv::ControlEvents([this](const std::string& message) { m_prompter.showError(message); }, this);
    substituteDesignFonts();
    setFont(fontOf("MS Sans Serif", 11));
    setWindowTitle(QString::fromLatin1(kWindowCaption));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);

    m_capcodes = std::make_unique<nv::CapcodeFields>(m_image, m_prompter, *m_events, [this](int fieldIndex) {
        if (fieldIndex == nv::kLedCapcodeIndex || fieldIndex == nv::kTimeoutCapcodeIndex)
            m_configPage->showCapcodes();
        else
            m_keyPages->showCapcodes();
    });
    m_keyPages = std::make_unique<nv::KeyPages>(m_image, m_prompter, *m_events, *m_capcodes, [this] { parkFocus(); });
    m_configPage = std::make_unique<nv::ConfigPage>(m_image, *m_events, *m_capcodes);

    buildMenus();
    buildToolBar(client);
    buildFrequencyGroup(client);
    buildSerialGroup(client);
    buildBaudGroup(client);
    buildPages(client);
    buildStatusBar();

    PB1 = place(new QProgressBar(client), "PB1", 201, 8, 171, 17);
    PB1->setRange(0, 100);
    PB1->setValue(0);
    PB1->setTextVisible(false);
    PB1->hide();

    Edit1 = place(new QLineEdit(client), "Edit1", 273, 80, 0, 21);
    paintText(Edit1, QPalette::Base, QColor(Qt::lightGray));
    // Only parked in, never a stop for Tab: the focus would vanish from sight.
    Edit1->setFocusPolicy(Qt::ClickFocus);

    // Shown in S29 Mode only, where the baud row is hidden: it takes that
    // row's place, clear of the frequency group, wide enough for a path.
    lblFilename = place(new QLabel(client), "lblFilename", 10, 100, 780, 20);
    lblFilename->setFont(fontOf("Times New Roman", 15, true));
    lblFilename->hide();

    // Not in the original window: S29 Mode says that it is on, where the
    // pages it hides would be (tform1_modes.cpp).
    lblS29Mode = place(new QLabel(QString::fromLatin1(kS29ModeNotice), client), "lblS29Mode", 40, 180, 720, 120);
    lblS29Mode->setFont(fontOf("Arial", 15, true));
    lblS29Mode->setWordWrap(true);
    lblS29Mode->setAlignment(Qt::AlignCenter);
    lblS29Mode->setFrameShape(QFrame::Box);
    lblS29Mode->hide();

    OpenDialog1.filter = "Table File[*.tbl]|*.tbl|Txt File[*.txt]|*.txt|All File[*.*]|*.*";
    SaveDialog1.filter = "Table File[*.tbl]|*.tbl|Txt File[*.txt]|*.txt";
    SaveDialog1.defaultExtension = "tbl";

    m_uiHooks = std::make_unique<nv::WindowUiHooks>(*StatusBar1, *PB1, m_prompter);

    bindAll();

    resize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Closing by the system (the session ending, the application told to
    // quit) runs the closing sequence too, once.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (m_closed) return;
        m_closed = true;
        FormClose();
        rememberForNextRun();
    });

    FormCreate();
    createDialogs();
    addDesktopComforts();
    restoreRememberedPlace();
}

TForm1::~TForm1() {
    // Children are destroyed after this body: no handler may run on a half-gone window.
    m_events->unbindAll();
    m_registers.onPacked = nullptr;
    centralWidget()->removeEventFilter(this);
}

nv::UiHooks& TForm1::uiHooks() { return *m_uiHooks; }
nv::WindowUiHooks& TForm1::windowUiHooks() { return *m_uiHooks; }

QString TForm1::statusText() const { return StatusBar1->panelText(1); }
void TForm1::setStatusText(const QString& text) { StatusBar1->setPanelText(1, text); }

// ---------------------------------------------------------------- structure

void TForm1::buildMenus() {
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    nv::openShownMenuOnAmbiguousMnemonic(*MainMenu1);
    createCommandActions();

    auto menu = [MainMenu1](const char* name, const char* caption) {
        QMenu* m = MainMenu1->addMenu(QString::fromLatin1(caption));
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Action"));
        return m;
    };
    auto item = [this](QMenu* m, const char* name) {
        QAction* a = command(name);
        m->addAction(a);
        return a;
    };

    // Not in the original menus: the access keys of Page, Program (P is
    // Page's, so each has a working key), System and About.
    File1 = menu("File1", "File(&F)");
    item(File1, "Open1");
    item(File1, "Save1");
    item(File1, "Restoreallfactorysettings1")->setVisible(false);
    File1->addSeparator()->setObjectName(QStringLiteral("N1"));
    item(File1, "Exit1");

    File2 = menu("File2", "File(&F)");
    item(File2, "Open2");
    File2->menuAction()->setVisible(false);

    Page1 = menu("Page1", "&Page");
    item(Page1, "SetCapcode1");

    QMenu* ToFlash2 = menu("ToFlash2", "P&rogram");
    Write1 = item(ToFlash2, "Write1");
    Write1->setEnabled(false);
    Read1 = item(ToFlash2, "Read1");
    Read1->setEnabled(false);
    // Not in the original menus: choosing the serial adapter (tform1_ports.cpp).
    ToFlash2->addSeparator();
    item(ToFlash2, "SerialPorts1");

    System1 = menu("System1", "&System");
    NormalMode1 = item(System1, "NormalMode1");
    NormalMode1->setCheckable(true);
    NormalMode1->setChecked(true);
    NormalMode1->setVisible(false);
    S29Mode1 = item(System1, "S29Mode1");
    S29Mode1->setCheckable(true);
    S29Mode1->setVisible(false);
    item(System1, "System2");
    System1->menuAction()->setVisible(false);  // shown once the window is first shown

    MainMenu1->addAction(command("About1"));
    // Not in the original window: the user guide, beside About.
    MainMenu1->addAction(command("UserGuide1"));
    applyModeShortcuts();
}

void TForm1::buildToolBar(QWidget* client) {
    ToolBar1 = place(new QWidget(client), "ToolBar1", 0, 0, kClientWidth, kToolBarHeight);
    // Toolbar buttons are never disabled: they run their commands even while the
    // menu items are greyed, and they take no focus, so the field being edited keeps it.
    auto button = [this](const char* name, int left, const QIcon& glyph) {
        auto* b = place(new QToolButton(ToolBar1), name, left, 2, 45, 23);
        b->setAutoRaise(true);
        b->setIcon(glyph);
        b->setIconSize(QSize(16, 16));
        b->setToolTip(command((QByteArray(name) + "Action").constData())->text());
        showCommand(*b, name);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    button("SpeedButton3", 0, nv::openFileGlyph());
    button("SpeedButton4", 45, nv::saveFileGlyph());
    button("SpeedButton6", 90, nv::transferDataGlyph());
    button("SpeedButton5", 135, nv::readDataGlyph());
}

void TForm1::buildFrequencyGroup(QWidget* client) {
    groupNewFreq = place(new QGroupBox(QStringLiteral("Frequency"), client), "groupNewFreq", 5, 27, 239, 60);
    groupNewFreq->setFont(fontOf("Arial", 15, true));
    // The group's caption is bold; its labels are not, so "Frequency" fits before the field.
    addLabel(groupNewFreq, QStringLiteral("Frequency"), 8, 28, fontOf("Arial", 15));
    edtNewFreq = nv::addEdit(groupNewFreq, "edtNewFreq", 9, 83, 24, 86, 24);
    edtNewFreq->setFont(fontOf("Courier New", 13));
    edtNewFreq->setText(QStringLiteral("454500000"));
    addLabel(groupNewFreq, QStringLiteral("Hz"), 176, 28, fontOf("Arial", 15));
}

void TForm1::buildSerialGroup(QWidget* client) {
    auto* GroupBox16 = place(new QGroupBox(QStringLiteral("Serial"), client), "GroupBox16", 259, 27, 536, 60);
    GroupBox16->setFont(fontOf("Arial", 15, true));
    addLabel(GroupBox16, QStringLiteral("COM Port"), 8, 28, fontOf("Arial", 15));
    cboComPort = place(new QComboBox(GroupBox16), "cboComPort", 84, 24, 93, 24);
    for (int i = 1; i <= 16; ++i) cboComPort->addItem(QStringLiteral("COM %1").arg(i));
    cboComPort->setCurrentIndex(0);
    btReset = place(new QPushButton(QStringLiteral("Reset"), GroupBox16), "btReset", 232, 24, 60, 24);
    btReset->setEnabled(false);
    showCommand(*btReset, "btReset");
    auto* btnLink = place(new QPushButton(QStringLiteral("Link"), GroupBox16), "btnLink", 312, 24, 60, 24);
    showCommand(*btnLink, "btnLink");
    btnLink->setToolTip(QStringLiteral("Link (%1)").arg(command("btnLinkAction")->shortcut().toString(QKeySequence::NativeText)));
    QLabel* lblFirmwareVer = addLabel(GroupBox16, QStringLiteral("Firmware Ver."), 392, 28);
    lblFirmwareVer->setObjectName(QStringLiteral("lblFirmwareVer"));
    lblFirmwareVer->hide();
    lblVersion = addLabel(GroupBox16, QStringLiteral("1.80"), 490, 28);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->hide();
    // Not in the original window: what the chosen COM name leads to (tform1_ports.cpp).
    lblPortTarget = place(new nv::PortLabel(cboComPort, nv::defaultPortsFolder(), GroupBox16), "lblPortTarget",
                          380, 8, 152, 50);
    lblPortTarget->setFont(fontOf("Arial", 11));
}

void TForm1::buildBaudGroup(QWidget* client) {
    GroupBox3 = place(new QGroupBox(client), "GroupBox3", 5, 88, 790, 50);
    addLabel(GroupBox3, QStringLiteral("Baud"), 10, 20);
    m_keyPages->buildBaudList(*GroupBox3);
    m_configPage->buildBaudRow(*GroupBox3);
}

void TForm1::buildPages(QWidget* client) {
    pacCapMsg = place(new QTabWidget(client), "pacCapMsg", 5, 141, 791, 425);
    pacCapMsg->setFont(fontOf("Courier New", 15, true));
    auto page = [this](const char* name, const char* caption) {
        auto* p = new QWidget;
        p->setObjectName(QString::fromLatin1(name));
        pacCapMsg->addTab(p, QString::fromLatin1(caption));
        return p;
    };
    TabSheet1 = page("TabSheet1", "Pager DataBase 1");
    QWidget* TabSheet2 = page("TabSheet2", "Pager DataBase 2");
    QWidget* TabSheet5 = page("TabSheet5", "Key F1~F3");
    QWidget* TabSheet4 = page("TabSheet4", "Config Page");
    tabSystem = page("tabSystem", "System");
    // Its tab stays hidden until the System password is given. Its counter
    // field is entered and typed in like a configuration capcode.
    nv::SystemPageEditor::WindowRules systemRules;
    systemRules.enterCounter = [this](QObject* sender) { m_capcodes->enter(sender); };
    systemRules.counterKeyPress = [this](QObject* sender, QChar& key) { m_capcodes->guardKey(sender, key); };
    systemRules.parkFocus = [this] { parkFocus(); };
    m_systemPage = std::make_unique<nv::SystemPageEditor>(*tabSystem, m_registers, *m_events, std::move(systemRules));
    pacCapMsg->setTabVisible(pacCapMsg->indexOf(tabSystem), false);
    pacCapMsg->setCurrentWidget(TabSheet1);
    new nv::PageSwitchGuard(*pacCapMsg, [this] { parkFocus(); });

    m_keyPages->build(*pacCapMsg, *TabSheet1, *TabSheet2, *TabSheet5);
    m_configPage->build(*TabSheet4);
}

void TForm1::buildStatusBar() {
    StatusBar1 = new nv::PanelStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(kStatusBarHeight);
    StatusBar1->addPanel(kProgressPanelWidth, QString(), true);
    StatusBar1->addPanel(kStatusPanelWidth, QString::fromLatin1(nv::msg::kReady), false);
    setStatusBar(StatusBar1);
    connect(StatusBar1, &nv::PanelStatusBar::drawPanel, this,
            [this](int panel, const QRect& rect) { StatusBar1DrawPanel(panel, rect); });
}

// ------------------------------------------------------------ event plumbing

// The unit's texts (the key messages and the two head texts) take only
// characters its code page holds; any other is refused where it is typed or
// pasted, with its name.
void TForm1::guardUnitTexts() {
    const auto refused = [this](char32_t character) {
        m_prompter.showBox(nv::refusedCharacterMessage(character), nv::kWarningCaption, nv::BoxIcon::Exclamation,
                           nv::BoxButtons::Ok);
    };
    for (auto* memo : findChildren<nv::MemoEdit*>()) {
        if (!memo->objectName().startsWith(QStringLiteral("memCanMsg"))) continue;
        memo->setCharacterRule(nv::firstRefusedCharacter);
        connect(memo, &nv::MemoEdit::characterRefused, this, [refused](uint c) { refused(c); });
    }
    for (const char* name : {"edtOnString", "edtTimeoutMsg"})
        if (auto* headText = findChild<QLineEdit*>(QString::fromLatin1(name))) nv::guardUnitText(*headText, refused);
}

void TForm1::bindAll() {
    using nv::ControlHandlers;
    m_keyPages->collect(*this);
    m_keyPages->bind();
    m_configPage->bind();
    guardUnitTexts();

    ControlHandlers frequency;
    frequency.enter = [this](QObject*) { edtNewFreq->clear(); };
    frequency.keyPress = [this](QObject*, QChar& key) { frequencyKeyPress(key); };
    frequency.exit = [this](QObject*) { frequencyExit(); };
    m_events->bind(edtNewFreq, frequency);

    ControlHandlers comPort;
    comPort.click = [this](QObject*) {
        const int index = cboComPort->currentIndex();
        if (index >= 0) m_comPortIndex = index;
    };
    m_events->bind(cboComPort, comPort);

    // Moving the mouse over these backgrounds parks the focus.
    QWidget* const parkingAreas[] = {centralWidget(), m_keyPages->group(nv::KeyPage::Database1), GroupBox3,
                                     groupNewFreq};
    centralWidget()->installEventFilter(this);
    for (QWidget* area : parkingAreas) {
        area->setMouseTracking(true);
        ControlHandlers h;
        h.mouseMove = [this](QObject*) { parkOnMouseMove(); };
        m_events->bind(area, h);
    }
}

void TForm1::guarded(const std::function<void()>& handler) { m_events->guarded(handler); }

void TForm1::runClick(QObject* control) { m_events->runClick(control); }

void TForm1::setBoxChecked(QCheckBox* box, bool checked) { m_events->setBoxChecked(box, checked); }

void TForm1::refocus(QWidget* control) { m_events->refocus(control); }

void TForm1::parkFocus() { Edit1->setFocus(Qt::OtherFocusReason); }

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    FormShow();
    startTrackingEdits();
    restoreRememberedPort();
    // No field starts out entered: otherwise the first click elsewhere would
    // run the leave rule of a field the user never touched.
    parkFocus();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!m_closed && (deviceBusy() || m_linkRunning)) {
        // Closed at once, the window would hide the transfer's end, or cut it
        // off with the program, and the unit could be left half written with
        // nobody told; the question about edits would come over it too.
        event->ignore();
        closeAfterTransfer();
        return;
    }
    if (!m_closed) {
        // Not in the original window: edits are not lost without asking.
        if (!mayDiscardEdits()) {
            event->ignore();
            return;
        }
        m_closed = true;
        FormClose();
        rememberForNextRun();
    }
    event->accept();
}

bool TForm1::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowUnblocked) forgetToolbarHover(QCursor::pos());
    return handled;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::MouseMove)
        forgetToolbarHover(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    return QMainWindow::eventFilter(watched, event);
}

// A menu item over a toolbar button can open a modal dialog: the menu closing
// over the button shows it hovered, and the window, blocked while the dialog
// is up, never hears of the mouse leaving it. Qt would keep the button drawn
// raised after the dialog, so the window tells it when the dialog closes with
// the mouse elsewhere, or at the first move away from it after.
void TForm1::forgetToolbarHover(QPoint cursor) {
    for (QToolButton* button : ToolBar1->findChildren<QToolButton*>()) {
        if (!button->underMouse() || button->rect().contains(button->mapFromGlobal(cursor))) continue;
        button->setAttribute(Qt::WA_UnderMouse, false);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
    }
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

// ------------------------------------------------------------- window life

void TForm1::FormCreate() {
    nv::runSequence(
        {
            // The application's name, which Qt also reports as its display
            // name; an explicit display name would be appended to the caption.
            {"C1", [] { QCoreApplication::setApplicationName(QString::fromLatin1(nv::kAppTitle)); }},
            {"C2", [this] { recordLayoutBaseline(); }},
            {"C3", [this] { m_keyPages->collect(*this); }},
            // Kept in UTF-8 like every other path: on Windows string() would
            // give the ANSI code page, which cannot hold every folder name.
            {"C4",
             [this] {
                 const std::u8string folder = std::filesystem::current_path().u8string();
                 m_startFolder.assign(folder.begin(), folder.end());
             }},
            {"C5",
             [this] {
                 m_image.blankBlock.fill(0xFF);
                 m_image.databaseImage.fill(0xFF);
                 m_image.modelImage.fill(0xFF);
             }},
        },
        [this](const std::string& message) { m_prompter.showError(message); });
}

void TForm1::FormShow() {
    nv::runSequence(
        {
            {"S1", [this] { setWindowTitle(QString::fromLatin1(kWindowCaption)); }},
            {"S2", [this] { fillAboutBox(); }},
            {"S3", [this] { System1->menuAction()->setVisible(true); }},
            {"S4",
             [this] {
                 m_image.setConfigByte(nv::cfg::kDiziModel, 1);
                 m_image.setConfigByte(nv::cfg::kInvertPolarity, 1);
             }},
            {"S5", [this] { loadRegisterSettings(); }},
            {"S6",
             [this] {
                 // Packing refills the System page's bit grid.
                 m_registers.pack();
             }},
            {"S7",
             [this] {
                 unpackRegisters();
                 m_systemPage->fillBitGrid();
                 m_systemPage->refresh();
                 showFrequency();
                 m_image.buildStartupImage();
                 m_keyPages->refresh();
                 m_configPage->refresh();
             }},
            {"S8", [this] { m_image.takeFactorySnapshot(); }},
        },
        [this](const std::string& message) { m_prompter.showError(message); });
}

void TForm1::FormClose() { guarded([this] { saveRegisterSettings(); }); }

void TForm1::refreshKeyFields() { m_keyPages->refresh(); }

void TForm1::refreshConfigPage() { m_configPage->refresh(); }

void TForm1::refreshWindowFromImage() {
    unpackRegisters();
    m_systemPage->fillBitGrid();
    m_systemPage->refresh();
    m_keyPages->refresh();
    showFrequency();
    m_configPage->refresh();
}

// Mouse moves reach the window even while another one is active; focus moved
// then would reach no field's leave handling, and the edit in it would be lost.
// A capcode whose text was refused and is still unchanged is not checked again
// by the mouse alone: the message box's OK button sits over this background,
// so closing the box with the mouse would bring it straight back.
bool TForm1::mayParkOnMouseMove() const { return isActiveWindow() && !m_capcodes->refusedStillShown(); }

void TForm1::parkOnMouseMove() {
    if (mayParkOnMouseMove()) parkFocus();
}

void TForm1::StatusBar1DrawPanel(int panel, const QRect& rect) {
    if (panel != 0) return;
    if (PB1->parentWidget() != StatusBar1) PB1->setParent(StatusBar1);
    const QRect place(rect.left(), rect.top(), StatusBar1->panelWidth(0), rect.height());
    if (PB1->geometry() != place) PB1->setGeometry(place);
    if (!PB1->isVisible()) PB1->show();
}

// ------------------------------------------------------------ menu commands

void TForm1::Exit1Click() { close(); }

void TForm1::closeAfterTransfer() {
    m_closeAfterTransfer = true;
    m_uiHooks->setStandingNote(kClosingAfterTransfer);
    // The note is longer than the texts the status panel was made for: the
    // progress panel gives up what the note lacks, for as long as it stands.
    const int lacking = StatusBar1->fontMetrics().horizontalAdvance(QString::fromLatin1(kClosingAfterTransfer)) + 16 -
                        StatusBar1->panelRect(1).width();
    if (lacking > 0)
        StatusBar1->setPanelWidth(0, std::max(kStatusPanelWidth, kProgressPanelWidth - lacking));
}

void TForm1::closeIfAskedDuringTransfer() {
    if (!m_closeAfterTransfer || deviceBusy() || m_linkRunning) return;
    m_closeAfterTransfer = false;
    // The result box has been shown and closed; the edits are asked about as usual.
    m_uiHooks->setStandingNote({});
    StatusBar1->setPanelWidth(0, kProgressPanelWidth);
    close();
}
