// The main window as designed, before its first showing fills the controls
// from the image: every named control where the design puts it, with its
// caption, items, limits, fonts, enabled and hidden states, and the Tags the
// per-key handlers rely on.

#include "synth/gui/system_page_editor.h"
#include "shell/key_pages.h"
#include "widgets/memo_edit.h"
#include "shell/panel_status_bar.h"
#include "named_control.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QTabWidget>

#include <optional>
#include <vector>

namespace nv::test {
namespace {

// Builds a TForm1 that is never shown, so its controls keep their design values; the first showing
// would fill them from the image.
class WindowStructure : public ::testing::Test {
protected:
    RecordingPrompter prompter;
    // Members are initialized in declaration order, so the prompter exists before it is handed to
    // the window.
    std::unique_ptr<TForm1> window = std::make_unique<TForm1>(prompter);

    // Finds a control by object name among all descendants. When it is missing, it records a
    // failure and returns null so the caller can skip that row.
    template <class T = QWidget>
    T* control(const char* name) const {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << "no control named " << name;
        return found;
    }
};

// Uses the full fixture for checks that need start-up to have run.
class ShownWindow : public WindowFixture {};

// Marks a column the test does not check.
constexpr int kAny = -1;

// One expected control. Geometry is in parent coordinates. An unset caption is not checked, while
// "" requires empty text.
struct ControlRow {
    const char* name;
    int left, top, width, height;  // kAny: not part of the design
    std::optional<QString> caption;
    // kAny for controls with no length limit.
    int maxLength;
    bool enabled;
    bool hidden;
};

// Reads a widget's visible text by its kind: a group title, button text (which covers check
// boxes), label text, line-edit text or memo text. Any other kind gives an empty QString.
QString captionOf(QWidget* w) {
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* m = qobject_cast<MemoEdit*>(w)) return m->text();
    return {};
}

// kAny for widgets without a limit, so a row giving a length for such a widget fails.
int maxLengthOf(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->maxLength();
    if (auto* m = qobject_cast<MemoEdit*>(w)) return m->maxLength();
    return kAny;
}

TEST_F(WindowStructure, ControlsHaveTheirDesignPlaceCaptionLimitAndState) {
    // Example of the row rule: edtAddr8 is row 7 of its page, so 50 + 40 × 7 = 330. edtAddr9
    // starts the next page at row 0 (50), and edtAddr19 is row 2 of its page (130).
    const ControlRow rows[] = {
        {"ToolBar1", 0, 0, 797, 27, {}, kAny, true, false},
        {"groupNewFreq", 5, 27, 239, 60, "Frequency", kAny, true, false},
        {"edtNewFreq", 83, 24, 86, 24, "454500000", 9, true, false},
        {"GroupBox16", 259, 27, 536, 60, "Serial", kAny, true, false},
        {"cboComPort", 84, 24, 93, kAny, {}, kAny, true, false},
        {"btReset", 232, 24, 60, 24, "Reset", kAny, false, false},
        {"btnLink", 312, 24, 60, 24, "Link", kAny, true, false},
        {"lblFirmwareVer", kAny, kAny, kAny, kAny, "Firmware Ver.", kAny, true, true},
        {"lblVersion", kAny, kAny, kAny, kAny, "1.80", kAny, true, true},
        {"GroupBox3", 5, 88, 790, 50, "", kAny, true, false},
        {"cboBaud", 44, 16, 101, kAny, {}, kAny, true, false},
        {"chkCtl1", 285, 20, kAny, kAny, "Invert Polarity", kAny, true, false},
        {"chkSTE", 536, 20, kAny, kAny, "Send Twice Enable", kAny, true, false},
        {"cboExpans", kAny, kAny, kAny, kAny, {}, kAny, true, true},
        {"lblExpans", kAny, kAny, kAny, kAny, "Expans NO.", kAny, true, true},
        {"pacCapMsg", 5, 141, 791, 425, {}, kAny, true, false},
        {"Edit1", 273, 80, 0, 21, "", kAny, true, false},
        {"lblFilename", 10, 100, 780, 20, {}, kAny, true, true},
        // Key pages: row r of a page at y 50 + 40 r.
        {"edtAddr1", 74, 50, 67, 26, "1234560", 7, true, false},
        {"edtAddr8", 74, 330, 67, 26, "1234560", 7, true, false},
        {"edtAddr9", 74, 50, 67, 26, "1234560", 7, true, false},
        {"edtAddr19", 74, 130, 67, 26, "1234560", 7, true, false},
        {"cboType1", 163, 50, kAny, 25, {}, kAny, true, false},  // as wide as "Numeric" needs
        {"cboFunBit16", 273, 330, 60, 23, {}, kAny, true, false},
        {"chkCan17", 368, 50, 24, 17, "", kAny, true, false},
        {"edtCanLen11", 426, 130, 30, 20, {}, kAny, false, false},
        {"memCanMsg111", 485, 130, 280, 22, {}, 80, true, false},
        {"memCanMsg19", 485, 130, 280, 22, {}, 80, true, false},
        // Config page.
        {"grpFreq", 5, 5, 775, 340, "Config", kAny, true, false},
        {"chkCtl2", kAny, kAny, kAny, kAny, "Beep OFF", kAny, true, false},
        {"chkWaveOut", kAny, kAny, kAny, kAny, "128Hz Wave Out", kAny, true, false},
        {"chkCPanel", kAny, kAny, kAny, kAny, "Cancel Panel", kAny, true, false},
        {"chkCtl5", kAny, kAny, kAny, kAny, "Timeout LED OFF", kAny, true, false},
        {"chkCtl4", 15, 250, kAny, kAny, "Timeout Msg. Enable", kAny, true, false},
        {"edtAddr52", 322, 250, 70, 24, {}, 7, false, false},
        {"edtTimeoutMsg", 607, 250, 150, 24, {}, 19, false, false},
        {"chkCtl3", 15, 296, kAny, kAny, "LED Msg. Enable", kAny, true, false},
        {"edtAddr51", 322, 296, 70, 24, {}, 7, false, false},
        {"edtOnString", 607, 296, 150, 24, {}, 19, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* w = control(row.name);
        // A missing control has already failed inside control(); skipping keeps the remaining rows
        // checked.
        if (w == nullptr) continue;
        const QRect g = w->geometry();
        // Each part of the geometry is compared only when the row gives it.
        if (row.left != kAny) { EXPECT_EQ(g.left(), row.left); }
        if (row.top != kAny) { EXPECT_EQ(g.top(), row.top); }
        if (row.width != kAny) { EXPECT_EQ(g.width(), row.width); }
        if (row.height != kAny) { EXPECT_EQ(g.height(), row.height); }
        if (row.caption) { EXPECT_EQ(captionOf(w).toStdString(), row.caption->toStdString()); }
        if (row.maxLength != kAny) { EXPECT_EQ(maxLengthOf(w), row.maxLength); }
        EXPECT_EQ(w->isEnabled(), row.enabled);
        EXPECT_EQ(w->isHidden(), row.hidden);
    }
}

// Each list's items are compared in order and exactly, including doubled spaces, along with the
// index selected before the first showing. cboBaud starts at 2.
TEST_F(WindowStructure, ListsHaveTheirItemsAndFirstSelection) {
    const std::vector<const char*> timeouts{"Disable", "1.5 min", "2  min", "5  min", "10 min", "15 min", "30 min"};
    const std::vector<const char*> repeats{"Disable", "30  second", "45  second", "60  second", "2  min", "5  min"};
    std::vector<std::string> ports;
    // Builds "COM 1" through "COM 16".
    for (int i = 1; i <= 16; ++i) ports.push_back("COM " + std::to_string(i));
    struct ListRow {
        const char* name;
        std::vector<std::string> items;
        int selected;
    };
    // texts and from turn C strings into std::string vectors, so the items are compared by value.
    auto texts = [](std::initializer_list<const char*> list) { return std::vector<std::string>(list.begin(), list.end()); };
    auto from = [](const std::vector<const char*>& list) { return std::vector<std::string>(list.begin(), list.end()); };
    const ListRow rows[] = {
        {"cboComPort", ports, 0},
        {"cboBaud", texts({"512 bps", "1200 bps", "2400 bps"}), 2},
        {"cboExpans", texts({"0", "1", "2", "3"}), 0},
        {"cboType1", texts({"Alpha", "Numeric"}), 0},
        {"cboType19", texts({"Alpha", "Numeric"}), 0},
        {"cboFunBit7", texts({"0  0", "0  1", "1  0", "1  1"}), 0},
        {"cboHeartBeat", texts({"Disable", "15 sec", "30 sec", "45 sec", "1 min", "2 min", "4 min", "6 min"}), 0},
        {"cboRepTime", from(repeats), 0},
        {"cboRepTime1", from(repeats), 0},
        {"cboTimeout", from(timeouts), 0},
        {"cboTimeout1", from(timeouts), 0},
        {"cboLEDMode", texts({"Timeout LED OFF", "Timeout LED Flash", "TX end LED OFF"}), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* list = control<QComboBox>(row.name);
        // A missing list has already failed in control().
        if (list == nullptr) continue;
        std::vector<std::string> items;
        for (int i = 0; i < list->count(); ++i) items.push_back(list->itemText(i).toStdString());
        EXPECT_EQ(items, row.items);
        EXPECT_EQ(list->currentIndex(), row.selected);
    }
}

// Checks each caption label among the direct children of its parent, with its position where the
// design gives one.
TEST_F(WindowStructure, LabelsStandWhereTheDesignPutsThem) {
    struct LabelRow {
        const char* parent;
        const char* text;
        int left;  // kAny: not part of the design
        int top;
    };
    const LabelRow rows[] = {
        {"groupNewFreq", "Frequency", kAny, kAny},  {"groupNewFreq", "Hz", kAny, kAny},
        {"GroupBox16", "COM Port", kAny, kAny},     {"GroupBox3", "Baud", kAny, kAny},
        {"grpKeys1", "Index", 10, 23},              {"grpKeys1", "Address", 78, 23},
        {"grpKeys1", "Type", 180, 23},              {"grpKeys1", "FunBit", 274, 23},
        {"grpKeys1", "Canned", 349, 23},            {"grpKeys1", "Length", 418, 23},
        {"grpKeys1", "Content", 605, 23},           {"grpKeys1", "1", 23, kAny},
        {"grpKeys1", "8", 23, kAny},                {"grpKeys2", "16", 23, kAny},
        {"grpKeysF", "F1", 23, kAny},               {"grpKeysF", "F3", 23, kAny},
        {"grpCommon", "HeartBeat", kAny, kAny},     {"grpKeyTiming", "TX RepeatTime", kAny, kAny},
        {"grpKeyTiming", "Timeout", kAny, kAny},    {"grpFKeyTiming", "LED MODE", kAny, kAny},
        {"grpFreq", "Timeout Capcode", 210, kAny},  {"grpFreq", "Head of Timeout Message ", 445, kAny},
        {"grpFreq", "LED Sign Capcode", 210, kAny}, {"grpFreq", "Head of LED Sign Message", 445, kAny},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.parent) + " / '" + row.text + "'");
        QWidget* parent = control(row.parent);
        if (parent == nullptr) continue;
        QLabel* found = nullptr;
        // Only direct children count, so a label with the same text in a nested group does not
        // match. If several match, the last one found is used.
        for (auto* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->text() == QString::fromLatin1(row.text)) found = label;
        ASSERT_NE(found, nullptr);
        if (row.left != kAny) { EXPECT_EQ(found->x(), row.left); }
        if (row.top != kAny) { EXPECT_EQ(found->y(), row.top); }
        EXPECT_FALSE(found->isHidden());
    }
}

// pixelSize() is compared, so each font must be set in pixels; a font set in points reports -1
// there.
TEST_F(WindowStructure, ControlsCarryTheirDesignFonts) {
    struct FontRow {
        const char* name;
        const char* family;
        int pixelSize;
        bool bold;
    };
    const FontRow rows[] = {
        {"Form1", "MS Sans Serif", 11, false},       {"groupNewFreq", "Arial", 15, true},
        {"GroupBox16", "Arial", 15, true},           {"edtNewFreq", "Courier New", 13, false},
        {"pacCapMsg", "Courier New", 15, true},      {"edtAddr1", "Microsoft Sans Serif", 15, false},
        {"cboType4", "Courier New", 15, false},      {"cboFunBit4", "Courier New", 12, false},
        {"memCanMsg111", "Courier New", 15, false},  {"edtCanLen2", "Courier New", 15, true},
        {"grpFreq", "Arial", 13, true},              {"cboHeartBeat", "Tahoma", 13, false},
        {"chkCtl4", "Arial", 13, false},             {"lblFilename", "Times New Roman", 15, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // "Form1" names the window itself, which is not among its own children, so it is taken
        // from the fixture.
        QWidget* w = std::string(row.name) == "Form1" ? window.get() : control(row.name);
        if (w == nullptr) continue;
        EXPECT_EQ(w->font().family().toStdString(), row.family);
        EXPECT_EQ(w->font().pixelSize(), row.pixelSize);
        EXPECT_EQ(w->font().bold(), row.bold);
    }
}

// Each per-key control's tag is its key index: key n gives n - 1. Key 11's memo is looked up under
// its name "memCanMsg111".
TEST_F(WindowStructure, PerKeyControlsCarryTheKeyIndexAsTag) {
    for (int n = 1; n <= 19; ++n) {
        const std::string memo = n == 11 ? "memCanMsg111" : "memCanMsg" + std::to_string(n);
        for (const std::string& name : {"edtAddr" + std::to_string(n), "cboType" + std::to_string(n),
                                        "cboFunBit" + std::to_string(n), "chkCan" + std::to_string(n),
                                        "edtCanLen" + std::to_string(n), memo}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(tagOf(control<QObject>(name.c_str())), n - 1);
        }
    }
    // The config page's capcode fields carry 50 and 51, the same indices they hold in edtAddr.
    EXPECT_EQ(tagOf(control<QObject>("edtAddr51")), 50);
    EXPECT_EQ(tagOf(control<QObject>("edtAddr52")), 51);
    // No control is named "memCanMsg11", so any lookup built from the plain pattern finds nothing.
    EXPECT_EQ(window->findChild<QObject*>(QStringLiteral("memCanMsg11")), nullptr);
}

// Five pages whose tab order differs from the sheet numbering: TabSheet5 comes before TabSheet4.
// Only the fifth tab, System, is hidden, and the first page is current.
TEST_F(WindowStructure, FivePagesWithTheSystemTabHidden) {
    auto* pages = control<QTabWidget>("pacCapMsg");
    ASSERT_NE(pages, nullptr);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"TabSheet1", "Pager DataBase 1"}, {"TabSheet2", "Pager DataBase 2"}, {"TabSheet5", "Key F1~F3"},
        {"TabSheet4", "Config Page"},      {"tabSystem", "System"}};
    ASSERT_EQ(pages->count(), 5);
    for (int i = 0; i < pages->count(); ++i) {
        EXPECT_EQ(pages->widget(i)->objectName().toStdString(), expected[static_cast<std::size_t>(i)].first);
        EXPECT_EQ(pages->tabText(i).toStdString(), expected[static_cast<std::size_t>(i)].second);
        EXPECT_EQ(pages->isTabVisible(i), i != 4);
    }
    EXPECT_EQ(pages->currentWidget()->objectName().toStdString(), "TabSheet1");
}

// After start-up the client area is 797 wide. The central area plus the 19 px status bar make 587,
// so the central area is 568 high. The COM index is 0 and no box has appeared.
TEST_F(ShownWindow, CaptionTitleClientSizeAndReadyStatus) {
    EXPECT_EQ(window->windowTitle().toStdString(), "NV820 Zeda V1.0.5");
    EXPECT_EQ(QGuiApplication::applicationDisplayName().toStdString(), "NV820 Zeda");
    EXPECT_EQ(QCoreApplication::applicationName().toStdString(), "NV820 Zeda");
    EXPECT_EQ(window->centralWidget()->width(), 797);
    EXPECT_EQ(window->centralWidget()->height() + named<nv::PanelStatusBar>(*window, "StatusBar1")->height(), 587);
    EXPECT_EQ(named<nv::PanelStatusBar>(*window, "StatusBar1")->height(), 19);
    EXPECT_EQ(window->statusText().toStdString(), " Ready");
    EXPECT_EQ(window->programMode(), ProgramMode::Normal);
    EXPECT_EQ(window->comPortIndex(), 0);
    EXPECT_TRUE(prompter.boxes.empty());
}

// The design's sizes come from another platform's fonts and controls; the
// texts must still show whole in them.
TEST_F(ShownWindow, MemosAndTypeListsShowTheirTextsWhole) {
    // Keys 0, 10 and 18 cover the first memo, the one named "memCanMsg111" and the last.
    for (int key : {0, 10, 18}) {
        SCOPED_TRACE(key);
        MemoEdit* memo = window->keyPages().memCanMsg[key];
        ASSERT_NE(memo, nullptr);
        ASSERT_EQ(memo->size(), QSize(280, 22));
        // Descenders and brackets are the glyphs most likely to be clipped at the design's 22 px
        // height.
        memo->setText(QStringLiteral("Hello (gjpq) [y]"));
        const QRect line = memo->cursorRect();
        EXPECT_GE(line.top(), 0);
        // The cursor line's top and bottom must both lie inside the viewport for the text to show
        // whole vertically.
        EXPECT_LE(line.bottom(), memo->viewport()->rect().bottom()) << "descenders and brackets inside the memo";

        QComboBox* type = window->keyPages().cboType[key];
        ASSERT_NE(type, nullptr);
        // A framed combo-box option lets the style report how wide the text field inside the list
        // is.
        QStyleOptionComboBox option;
        option.initFrom(type);
        option.frame = true;
        const QRect textRoom =
            type->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, type);
        // The text field must hold "Numeric", the longest item, with 2 px to spare; the list is
        // also at least 85 px wide.
        EXPECT_GE(textRoom.width(), type->fontMetrics().horizontalAdvance(QStringLiteral("Numeric")) + 2);
        EXPECT_GE(type->width(), 85);
        const QComboBox* funBit = window->keyPages().cboFunBit[key];
        ASSERT_NE(funBit, nullptr);
        // The widened type list must still end before the FunBit list begins.
        EXPECT_LT(type->geometry().right(), funBit->geometry().left());
    }
}

} // namespace
} // namespace nv::test
