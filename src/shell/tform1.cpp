// The main window's structure, its control arrays, start-up and close, menus,
// toolbar, status bar, focus parking, and the binding of each control to its
// named handlers.

#include "shell/tform1.h"
#include "shell/design_font.h"

#include "config/editing_rules.h"
#include "config/value_codes.h"
#include "link/port_names.h"
#include "shell/control_events.h"
#include "shell/memo_edit.h"
#include "shell/page_switch_guard.h"
#include "shell/panel_status_bar.h"
#include "shell/port_label.h"
#include "shell/startup_sequence.h"
#include "shell/toolbar_glyphs.h"
#include "shell/window_ui_hooks.h"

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
#include <optional>

using nv::MemoEdit;

namespace {

constexpr int kClientWidth = 797;
constexpr int kClientHeight = 587;  // below the menu bar, status bar included
constexpr int kStatusBarHeight = 19;
constexpr int kToolBarHeight = 27;
constexpr int kProgressPanelWidth = 370;
constexpr int kStatusPanelWidth = 100;
constexpr int kTypeListWidest = 106;  // from x 163, clear of the function-bit lists at 273

const char* const kWindowCaption = "NV820 Zeda V1.0.5";

// The design fonts are Windows fonts; where they are missing, take the nearest
// metric match rather than the platform's (often much wider) default face.
void substituteDesignFonts() {
    const QStringList sans{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")};
    for (const char* family : {"MS Sans Serif", "Microsoft Sans Serif", "Tahoma"})
        QFont::insertSubstitutions(QString::fromLatin1(family), sans);
}

using nv::fontOf;

template <class Widget>
Widget* place(Widget* widget, const char* name, int left, int top, int width, int height) {
    if (name != nullptr) widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel* addLabel(QWidget* parent, const QString& text, int left, int top,
                 const std::optional<QFont>& font = std::nullopt) {
    auto* label = new QLabel(text, parent);
    if (font) label->setFont(*font);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QComboBox* addList(QWidget* parent, const char* name, std::span<const nv::CodeItem> items, int selected,
                   int left, int top, int width, int height) {
    auto* list = place(new QComboBox(parent), name, left, top, width, height);
    for (const auto& text : nv::itemTexts(items)) list->addItem(QString::fromStdString(text));
    list->setCurrentIndex(selected);
    return list;
}

QCheckBox* addBox(QWidget* parent, const char* name, const char* caption, int left, int top) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->move(left, top);
    box->adjustSize();
    return box;
}

QLineEdit* addEdit(QWidget* parent, const char* name, int maxLength, int left, int top, int width,
                   int height) {
    auto* edit = place(new QLineEdit(parent), name, left, top, width, height);
    edit->setMaxLength(maxLength);
    return edit;
}

void paintText(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
    palette.setColor(QPalette::Disabled, role, color);
    widget->setPalette(palette);
}

QString keyName(int key) {
    return key < 16 ? QString::number(key + 1) : QStringLiteral("F%1").arg(key - 15);
}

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

    // Shown in S29 Mode only, where the baud row is hidden: it takes that
    // row's place, clear of the frequency group, wide enough for a path.
    lblFilename = place(new QLabel(client), "lblFilename", 10, 100, 780, 20);
    lblFilename->setFont(fontOf("Times New Roman", 15, true));
    lblFilename->hide();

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
    centralWidget()->removeEventFilter(this);
}

nv::UiHooks& TForm1::uiHooks() { return *m_uiHooks; }
nv::WindowUiHooks& TForm1::windowUiHooks() { return *m_uiHooks; }

QString TForm1::statusText() const { return StatusBar1->panelText(1); }
void TForm1::setStatusText(const QString& text) { StatusBar1->setPanelText(1, text); }

// ---------------------------------------------------------------- structure

void TForm1::buildMenus() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    auto menu = [this](const char* name, const char* caption) {
        QMenu* m = MainMenu1->addMenu(QString::fromLatin1(caption));
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Action"));
        return m;
    };
    auto item = [this](QMenu* m, const char* name, const char* caption, void (TForm1::*command)()) {
        QAction* a = m->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        const QByteArray handlerName = QByteArray(name) + "Click";
        connect(a, &QAction::triggered, this, [this, command, handlerName] { runCommand(handlerName, command); });
        return a;
    };

    File1 = menu("File1", "File(&F)");
    Open1 = item(File1, "Open1", "Open(&O)", &TForm1::Open1Click);
    Save1 = item(File1, "Save1", "Save(&S)", &TForm1::Save1Click);
    Restoreallfactorysettings1 = item(File1, "Restoreallfactorysettings1", "Restore all factory settings",
                                      &TForm1::Restoreallfactorysettings1Click);
    Restoreallfactorysettings1->setVisible(false);
    N1 = File1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Exit1 = item(File1, "Exit1", "Exit(&E)", &TForm1::Exit1Click);

    File2 = menu("File2", "File(&F)");
    Open2 = item(File2, "Open2", "Open(&O)", &TForm1::Open2Click);
    File2->menuAction()->setVisible(false);

    Page1 = menu("Page1", "Page");
    SetCapcode1 = item(Page1, "SetCapcode1", "Initial Capcode", &TForm1::SetCapcode1Click);

    ToFlash2 = menu("ToFlash2", "Program");
    Write1 = item(ToFlash2, "Write1", "Write", &TForm1::Write1Click);
    Write1->setShortcut(QKeySequence(Qt::Key_F4));
    Write1->setEnabled(false);
    Read1 = item(ToFlash2, "Read1", "Read", &TForm1::Read1Click);
    Read1->setShortcut(QKeySequence(Qt::Key_F3));
    Read1->setEnabled(false);
    // Not in the original menus: choosing the serial adapter (tform1_ports.cpp).
    ToFlash2->addSeparator();
    SerialPorts1 = item(ToFlash2, "SerialPorts1", "Serial Ports...", &TForm1::SerialPorts1Click);

    System1 = menu("System1", "System");
    NormalMode1 = item(System1, "NormalMode1", "Normal Mode", &TForm1::NormalMode1Click);
    NormalMode1->setCheckable(true);
    NormalMode1->setChecked(true);
    NormalMode1->setVisible(false);
    S29Mode1 = item(System1, "S29Mode1", "S29 Mode", &TForm1::S29Mode1Click);
    S29Mode1->setCheckable(true);
    S29Mode1->setVisible(false);
    System2 = item(System1, "System2", "System", &TForm1::System2Click);
    System1->menuAction()->setVisible(false);  // shown once the window is first shown

    About1 = MainMenu1->addAction(QStringLiteral("About"));
    About1->setObjectName(QStringLiteral("About1"));
    connect(About1, &QAction::triggered, this, [this] { runCommand("About1Click", &TForm1::About1Click); });
}

void TForm1::buildToolBar(QWidget* client) {
    ToolBar1 = place(new QWidget(client), "ToolBar1", 0, 0, kClientWidth, kToolBarHeight);
    // Toolbar buttons are never disabled: they run their commands even while the
    // menu items are greyed, and they take no focus, so the field being edited keeps it.
    auto button = [this](const char* name, int left, const char* tip, const QIcon& glyph,
                         const char* handlerName, void (TForm1::*command)()) {
        auto* b = place(new QToolButton(ToolBar1), name, left, 2, 45, 23);
        b->setAutoRaise(true);
        b->setIcon(glyph);
        b->setIconSize(QSize(16, 16));
        b->setToolTip(QString::fromLatin1(tip));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, handlerName, command] { runCommand(handlerName, command); });
        return b;
    };
    SpeedButton3 = button("SpeedButton3", 0, "Open File", nv::openFileGlyph(), "Open1Click", &TForm1::Open1Click);
    SpeedButton4 = button("SpeedButton4", 45, "Save File", nv::saveFileGlyph(), "Save1Click", &TForm1::Save1Click);
    SpeedButton6 = button("SpeedButton6", 90, "Transfer Data", nv::transferDataGlyph(), "Write1Click", &TForm1::Write1Click);
    SpeedButton5 = button("SpeedButton5", 135, "Read Data ", nv::readDataGlyph(), "Read1Click", &TForm1::Read1Click);
}

void TForm1::buildFrequencyGroup(QWidget* client) {
    groupNewFreq = place(new QGroupBox(QStringLiteral("Frequency"), client), "groupNewFreq", 5, 27, 239, 60);
    groupNewFreq->setFont(fontOf("Arial", 15, true));
    // The group's caption is bold; its labels are not, so "Frequency" fits before the field.
    addLabel(groupNewFreq, QStringLiteral("Frequency"), 8, 28, fontOf("Arial", 15));
    edtNewFreq = addEdit(groupNewFreq, "edtNewFreq", 9, 83, 24, 86, 24);
    edtNewFreq->setFont(fontOf("Courier New", 13));
    edtNewFreq->setText(QStringLiteral("454500000"));
    addLabel(groupNewFreq, QStringLiteral("Hz"), 176, 28, fontOf("Arial", 15));
}

void TForm1::buildSerialGroup(QWidget* client) {
    GroupBox16 = place(new QGroupBox(QStringLiteral("Serial"), client), "GroupBox16", 259, 27, 536, 60);
    GroupBox16->setFont(fontOf("Arial", 15, true));
    addLabel(GroupBox16, QStringLiteral("COM Port"), 8, 28, fontOf("Arial", 15));
    cboComPort = place(new QComboBox(GroupBox16), "cboComPort", 84, 24, 93, 24);
    for (int i = 1; i <= 16; ++i) cboComPort->addItem(QStringLiteral("COM %1").arg(i));
    cboComPort->setCurrentIndex(0);
    btReset = place(new QPushButton(QStringLiteral("Reset"), GroupBox16), "btReset", 232, 24, 60, 24);
    btReset->setEnabled(false);
    btnLink = place(new QPushButton(QStringLiteral("Link"), GroupBox16), "btnLink", 312, 24, 60, 24);
    connect(btReset, &QPushButton::clicked, this, [this] { runCommand("btResetClick", &TForm1::btResetClick); });
    connect(btnLink, &QPushButton::clicked, this, [this] { runCommand("btnLinkClick", &TForm1::btnLinkClick); });
    lblFirmwareVer = addLabel(GroupBox16, QStringLiteral("Firmware Ver."), 392, 28);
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
    cboBaud = addList(GroupBox3, "cboBaud", nv::kBaudCodes, 2, 44, 16, 101, 21);
    chkCtl1 = addBox(GroupBox3, "chkCtl1", "Invert Polarity", 285, 20);
    chkSTE = addBox(GroupBox3, "chkSTE", "Send Twice Enable", 536, 20);
    lblExpans = addLabel(GroupBox3, QStringLiteral("Expans NO."), 660, 20);
    lblExpans->setObjectName(QStringLiteral("lblExpans"));
    lblExpans->hide();
    cboExpans = addList(GroupBox3, "cboExpans", nv::configListItems(nv::ConfigList::ExpansionNo), 0, 730, 16, 45, 21);
    cboExpans->hide();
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
    TabSheet2 = page("TabSheet2", "Pager DataBase 2");
    TabSheet5 = page("TabSheet5", "Key F1~F3");
    TabSheet4 = page("TabSheet4", "Config Page");
    tabSystem = page("tabSystem", "System");
    // Built here, before the control arrays, which take its lblReg and lblHexR
    // labels. Its tab stays hidden until the System password is given.
    buildSystemPage(tabSystem);
    pacCapMsg->setTabVisible(pacCapMsg->indexOf(tabSystem), false);
    pacCapMsg->setCurrentWidget(TabSheet1);
    new nv::PageSwitchGuard(*pacCapMsg, [this] { parkFocus(); });

    grpKeys1 = buildKeyPage(TabSheet1, 0, 8, 385);
    grpKeys1->setObjectName(QStringLiteral("grpKeys1"));
    grpKeys2 = buildKeyPage(TabSheet2, 8, 8, 385);
    grpKeys2->setObjectName(QStringLiteral("grpKeys2"));
    grpKeysF = buildKeyPage(TabSheet5, 16, 3, 182);
    grpKeysF->setObjectName(QStringLiteral("grpKeysF"));
    buildConfigPage(TabSheet4);
}

QGroupBox* TForm1::buildKeyPage(QWidget* page, int firstKey, int keyCount, int groupHeight) {
    auto* group = place(new QGroupBox(page), nullptr, 3, 3, 775, groupHeight);
    const QFont headingFont = fontOf("Courier New", 15, true);
    const QColor blue(Qt::blue);
    auto heading = [&](const char* text, int left, int top) {
        QLabel* label = addLabel(group, QString::fromLatin1(text), left, top, headingFont);
        paintText(label, QPalette::WindowText, blue);
        return label;
    };
    heading("Index", 10, 23);
    heading("Address", 78, 23);
    heading("Type", 180, 23);
    heading("FunBit", 274, 23);
    heading("Canned", 349, 23);
    heading("Length", 418, 23);
    heading("Content", 605, 23);

    for (int r = 0; r < keyCount; ++r) {
        const int key = firstKey + r;
        const int n = key + 1;
        const int y = 50 + 40 * r;
        const QByteArray suffix = QByteArray::number(n);

        QLabel* index = heading(keyName(key).toLatin1().constData(), 23, y + 4);
        index->setObjectName(QStringLiteral("lblIndex%1").arg(n));

        QLineEdit* address = addEdit(group, ("edtAddr" + suffix).constData(), 7, 74, y, 67, 26);
        address->setFont(fontOf("Microsoft Sans Serif", 15));
        address->setText(QStringLiteral("1234560"));

        QComboBox* type = addList(group, ("cboType" + suffix).constData(), nv::kMessageTypes, 0, 163, y, 85, 25);
        type->setFont(fontOf("Courier New", 15));
        // At the design width the list cuts "Numeric" short (its arrow takes
        // more room than on the platform it was drawn for): it takes the width
        // its items ask for, up to the gap before the next column.
        type->resize(std::clamp(type->sizeHint().width(), type->width(), kTypeListWidest), type->height());

        QComboBox* funBit = addList(group, ("cboFunBit" + suffix).constData(), nv::kFunctionBits, 0, 273, y, 60, 23);
        funBit->setFont(fontOf("Courier New", 12));

        auto* canned = place(new QCheckBox(group), ("chkCan" + suffix).constData(), 368, y, 24, 17);

        QLineEdit* length = addEdit(group, ("edtCanLen" + suffix).constData(), 0, 426, y, 30, 20);
        length->setMaxLength(32767);
        length->setFrame(false);
        length->setEnabled(false);
        length->setFont(headingFont);
        paintText(length, QPalette::Base, QColor(Qt::white));
        paintText(length, QPalette::Text, blue);

        // Key 11's memo has always carried this name; other code finds it by it.
        const QByteArray memoName = n == 11 ? QByteArray("memCanMsg111") : "memCanMsg" + suffix;
        auto* memo = place(new MemoEdit(group), memoName.constData(), 485, y, 280, 22);
        memo->setMaxLength(80);
        memo->setFont(fontOf("Courier New", 15));

        for (QObject* control : {static_cast<QObject*>(address), static_cast<QObject*>(type),
                                 static_cast<QObject*>(funBit), static_cast<QObject*>(canned),
                                 static_cast<QObject*>(length), static_cast<QObject*>(memo)})
            nv::setTag(control, key);
    }
    return group;
}

void TForm1::buildConfigPage(QWidget* page) {
    grpFreq = place(new QGroupBox(QStringLiteral("Config"), page), "grpFreq", 5, 5, 775, 340);
    grpFreq->setFont(fontOf("Arial", 13, true));
    const QFont labelFont = fontOf("Arial", 13);
    const QFont listFont = fontOf("Tahoma", 13);

    auto group = [&](const char* name, const char* caption, int top) {
        auto* g = place(new QGroupBox(QString::fromLatin1(caption), grpFreq), name, 12, top, 750, 60);
        return g;
    };
    auto label = [&](QWidget* parent, const char* text, int left, int top) {
        return addLabel(parent, QString::fromLatin1(text), left, top, labelFont);
    };
    auto box = [&](QWidget* parent, const char* name, const char* caption, int left, int top) {
        QCheckBox* b = addBox(parent, name, caption, left, top);
        b->setFont(labelFont);
        b->adjustSize();
        return b;
    };
    auto list = [&](QWidget* parent, const char* name, std::span<const nv::CodeItem> items, int left, int top,
                    int width) {
        QComboBox* l = addList(parent, name, items, 0, left, top, width, 22);
        l->setFont(listFont);
        return l;
    };

    QGroupBox* common = group("grpCommon", "Common", 28);
    chkCtl2 = box(common, "chkCtl2", "Beep OFF", 15, 26);
    chkWaveOut = box(common, "chkWaveOut", "128Hz Wave Out", 160, 26);
    chkCPanel = box(common, "chkCPanel", "Cancel Panel", 330, 26);
    label(common, "HeartBeat", 500, 28);
    cboHeartBeat = list(common, "cboHeartBeat", nv::configListItems(nv::ConfigList::Heartbeat), 590, 24, 140);

    QGroupBox* keys = group("grpKeyTiming", "Key 1~16", 100);
    label(keys, "TX RepeatTime", 15, 28);
    cboRepTime = list(keys, "cboRepTime", nv::configListItems(nv::ConfigList::KeyRepeatTime), 125, 24, 130);
    label(keys, "Timeout", 290, 28);
    cboTimeout = list(keys, "cboTimeout", nv::configListItems(nv::ConfigList::KeyTimeout), 355, 24, 110);
    chkCtl5 = box(keys, "chkCtl5", "Timeout LED OFF", 500, 26);

    QGroupBox* fKeys = group("grpFKeyTiming", "F1~F3", 173);
    label(fKeys, "TX RepeatTime", 15, 28);
    cboRepTime1 = list(fKeys, "cboRepTime1", nv::configListItems(nv::ConfigList::FKeyRepeatTime), 125, 24, 130);
    label(fKeys, "Timeout", 290, 28);
    cboTimeout1 = list(fKeys, "cboTimeout1", nv::configListItems(nv::ConfigList::FKeyTimeout), 355, 24, 110);
    label(fKeys, "LED MODE", 500, 28);
    cboLEDMode = list(fKeys, "cboLEDMode", nv::configListItems(nv::ConfigList::LedMode), 580, 24, 155);

    auto messageRow = [&](int top, const char* boxName, const char* boxCaption, const char* capcodeLabel,
                          const char* capcodeName, int capcodeTag, const char* textLabel, const char* textName) {
        QCheckBox* enable = box(grpFreq, boxName, boxCaption, 15, top);
        label(grpFreq, capcodeLabel, 210, top + 3);
        QLineEdit* capcode = addEdit(grpFreq, capcodeName, 7, 322, top, 70, 24);
        capcode->setFont(labelFont);
        capcode->setEnabled(false);
        nv::setTag(capcode, capcodeTag);
        label(grpFreq, textLabel, 445, top + 3);
        QLineEdit* text = addEdit(grpFreq, textName, 19, 607, top, 150, 24);
        text->setFont(labelFont);
        text->setEnabled(false);
        return std::tuple{enable, capcode, text};
    };
    std::tie(chkCtl4, edtAddr52, edtTimeoutMsg) =
        messageRow(250, "chkCtl4", "Timeout Msg. Enable", "Timeout Capcode", "edtAddr52",
                   nv::kTimeoutCapcodeIndex, "Head of Timeout Message ", "edtTimeoutMsg");
    std::tie(chkCtl3, edtAddr51, edtOnString) =
        messageRow(296, "chkCtl3", "LED Msg. Enable", "LED Sign Capcode", "edtAddr51", nv::kLedCapcodeIndex,
                   "Head of LED Sign Message", "edtOnString");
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

void TForm1::buildControlArrays() {
    for (auto* array : {&edtAddr, &edtCanLen}) array->clear();
    for (auto* array : {&cboType, &cboFunBit}) array->clear();
    chkCan.clear();
    memCanMsg.clear();
    lblHexR.clear();
    lblReg.clear();
    // Depth-first in creation order: the order the window owns its controls.
    for (QObject* object : findChildren<QObject*>()) {
        edtAddr.offer(object) || cboType.offer(object) || cboFunBit.offer(object) || chkCan.offer(object) ||
            edtCanLen.offer(object) || memCanMsg.offer(object) || lblHexR.offer(object) || lblReg.offer(object);
    }
}

// ------------------------------------------------------------ event plumbing

void TForm1::bindAll() {
    using nv::ControlHandlers;
    auto notify = [this](void (TForm1::*handler)(QObject*)) {
        return ControlHandlers::Notify([this, handler](QObject* sender) { (this->*handler)(sender); });
    };
    auto keyPress = [this](void (TForm1::*handler)(QObject*, QChar&)) {
        return ControlHandlers::KeyPress([this, handler](QObject* sender, QChar& key) { (this->*handler)(sender, key); });
    };
    auto key = [this](void (TForm1::*handler)(QObject*, int&, Qt::KeyboardModifiers)) {
        return ControlHandlers::Key([this, handler](QObject* sender, int& k, Qt::KeyboardModifiers shift) {
            (this->*handler)(sender, k, shift);
        });
    };
    auto click = [&](void (TForm1::*handler)(QObject*)) {
        ControlHandlers h;
        h.click = notify(handler);
        return h;
    };

    ControlHandlers keyAddress;
    keyAddress.enter = notify(&TForm1::edtAddrEnter);
    keyAddress.keyPress = keyPress(&TForm1::edtAddrKeyPress);
    keyAddress.exit = notify(&TForm1::edtAddrExit);
    ControlHandlers memo;
    memo.keyPress = keyPress(&TForm1::memCanMsg17KeyPress);
    memo.keyDown = key(&TForm1::memCanMsg17KeyDown);
    memo.keyUp = key(&TForm1::memCanMsg17KeyUp);
    memo.exit = notify(&TForm1::memCanMsg17Exit);

    buildControlArrays();
    for (int k = 0; k < nv::kKeyCount; ++k) {
        edtAddr.with(k, [&](QLineEdit& c) { m_events->bind(&c, keyAddress); });
        cboType.with(k, [&](QComboBox& c) { m_events->bind(&c, click(&TForm1::cboType17Click)); });
        cboFunBit.with(k, [&](QComboBox& c) { m_events->bind(&c, click(&TForm1::cboFunBit1Click)); });
        chkCan.with(k, [&](QCheckBox& c) { m_events->bind(&c, click(&TForm1::chkCan17Click)); });
        memCanMsg.with(k, [&](MemoEdit& c) { m_events->bind(&c, memo); });
    }

    ControlHandlers configCapcode;
    configCapcode.enter = notify(&TForm1::edtAddr51Enter);
    configCapcode.keyPress = keyPress(&TForm1::edtAddr51KeyPress);
    configCapcode.exit = notify(&TForm1::edtAddr51Exit);
    m_events->bind(edtAddr51, configCapcode);
    configCapcode.exit = notify(&TForm1::edtAddr52Exit);
    m_events->bind(edtAddr52, configCapcode);

    ControlHandlers leave;
    leave.exit = notify(&TForm1::edtOnStringExit);
    m_events->bind(edtOnString, leave);
    leave.exit = notify(&TForm1::edtTimeoutMsgExit);
    m_events->bind(edtTimeoutMsg, leave);

    ControlHandlers frequency;
    frequency.enter = notify(&TForm1::edtDelay1Enter);
    frequency.keyPress = keyPress(&TForm1::edtDelayKeyPress);
    frequency.exit = notify(&TForm1::edtNewFreqExit);
    m_events->bind(edtNewFreq, frequency);

    const std::pair<QObject*, void (TForm1::*)(QObject*)> clicks[] = {
        {cboComPort, &TForm1::cboComPortClick}, {cboBaud, &TForm1::cboBaudClick},
        {chkCtl1, &TForm1::chkCtl1Click},       {chkCtl2, &TForm1::chkCtl2Click},
        {chkCtl3, &TForm1::chkCtl3Click},       {chkCtl4, &TForm1::chkCtl4Click},
        {chkCtl5, &TForm1::chkCtl5Click},       {chkWaveOut, &TForm1::chkWaveOutClick},
        {chkCPanel, &TForm1::chkCPanelClick},   {chkSTE, &TForm1::chkSTEClick},
        {cboTimeout, &TForm1::cboTimeoutClick}, {cboRepTime, &TForm1::cboRepTimeClick},
        {cboTimeout1, &TForm1::cboTimeout1Click}, {cboRepTime1, &TForm1::cboRepTime1Click},
        {cboLEDMode, &TForm1::cboLEDModeClick}, {cboHeartBeat, &TForm1::cboHeartBeatClick},
        {cboExpans, &TForm1::cboExpansClick},
    };
    for (const auto& [control, handler] : clicks) m_events->bind(control, click(handler));
    bindSystemPage();

    // Moving the mouse over these backgrounds parks the focus.
    const std::pair<QWidget*, void (TForm1::*)(QObject*)> parkingAreas[] = {
        {centralWidget(), &TForm1::FormMouseMove},
        {grpKeys1, &TForm1::FormMouseMove},
        {GroupBox3, &TForm1::GroupBox3MouseMove},
        {groupNewFreq, &TForm1::GroupBox3MouseMove},
    };
    centralWidget()->installEventFilter(this);
    for (const auto& [area, handler] : parkingAreas) {
        area->setMouseTracking(true);
        ControlHandlers h;
        h.mouseMove = notify(handler);
        m_events->bind(area, h);
    }
}

void TForm1::guarded(const std::function<void()>& handler) { m_events->guarded(handler); }

void TForm1::runCommand(const QByteArray& handlerName, void (TForm1::*command)()) {
    emit commandStarted(QString::fromLatin1(handlerName));
    guarded([this, command] { (this->*command)(); });
}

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
            {"C3", [this] { buildControlArrays(); }},
            // Kept in UTF-8 like every other path: on Windows string() would
            // give the ANSI code page, which cannot hold every folder name.
            {"C4",
             [this] {
                 const std::u8string folder = std::filesystem::current_path().u8string();
                 StartFolder.assign(folder.begin(), folder.end());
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
                 packRegisters();
             }},
            {"S7",
             [this] {
                 unpackRegisters();
                 fillBitGrid();
                 refreshSystemPage();
                 showFrequency();
                 m_image.buildStartupImage();
                 refreshKeyFields();
                 refreshConfigPage();
             }},
            {"S8", [this] { m_image.takeFactorySnapshot(); }},
        },
        [this](const std::string& message) { m_prompter.showError(message); });
}

void TForm1::FormClose() { guarded([this] { saveRegisterSettings(); }); }

void TForm1::cboComPortClick(QObject* /*Sender*/) {
    const int index = cboComPort->currentIndex();
    if (index >= 0) ComPortIndex = index;
}

// Mouse moves reach the window even while another one is active; focus moved
// then would reach no field's leave handling, and the edit in it would be lost.
// A capcode whose text was refused and is still unchanged is not checked again
// by the mouse alone: the message box's OK button sits over this background,
// so closing the box with the mouse would bring it straight back.
bool TForm1::mayParkOnMouseMove() const { return isActiveWindow() && !m_refusedCapcode.stillShown(); }

void TForm1::FormMouseMove(QObject* /*Sender*/) {
    if (mayParkOnMouseMove()) parkFocus();
}

void TForm1::GroupBox3MouseMove(QObject* /*Sender*/) {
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
