// The System page driven through the main window by its control names: the
// field controls pack at once, the bit grid follows every pack, the counter
// field's refusals, the selected row's labels, and the refresh after loading.

#include "shell/named_control.h"
#include "editing_window.h"
#include "support/temp_folder.h"
#include "synth/gui/string_grid.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

#include <array>
#include <bitset>
#include <filesystem>

namespace nv::test {
namespace {

using Words = std::array<std::uint32_t, 8>;

// defaultPllWords with MUX 9 in R4 (21C799): OSC_2X and OSC_OUT clear.
constexpr Words kLoadedWords{0x06D220, 0x019483, 0x83C285, 0x190C87, 0x21C799, 0x00000B, 0x6C004D, 0x00098F};

// Formats a word as "0x" and six upper-case hex digits, zero padded on the left, so 0xB becomes
// "0x00000B"; the width is a minimum, so it is meant for words that fit in 24 bits, such as R0
// after a frequency entry.
QString hex(std::uint32_t word) { return QStringLiteral("0x") + QStringLiteral("%1").arg(word, 6, 16, QChar('0')).toUpper(); }

// Each test runs the main window with the System tab shown and current, its bit grid found by
// name, inside a scratch folder that TearDown leaves again.
class SystemPage : public EditingWindow {
protected:
    // Each test starts in a folder of its own, so no settings file of another
    // run decides the start words.
    void SetUp() override {
        // The folder must be changed before EditingWindow::SetUp, because every line after that
        // call already uses the window it set up.
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(folder.str());
        EditingWindow::SetUp();
        grid = control<StringGrid>("StringGrid1");
        // The password dialog's part: show the tab, and the page with it.
        auto* pages = named<QTabWidget>(*window, "pacCapMsg");
        // The tab is made visible first, then made the current page, as the password dialog would
        // do on a correct entry.
        pages->setTabVisible(pages->indexOf(named<QWidget>(*window, "tabSystem")), true);
        named<QTabWidget>(*window, "pacCapMsg")->setCurrentWidget(named<QWidget>(*window, "tabSystem"));
    }
    void TearDown() override {
        // The window is destroyed while the scratch folder is still current, so whatever it writes
        // at close lands there, before the previous folder comes back.
        window.reset();
        std::filesystem::current_path(m_previousFolder);
    }

    // Words arriving as from the unit or a table file.
    void load(const Words& words) {
        // Every word goes into the image first, and only then does one refresh bring the controls,
        // the grid and the counter field up to date; without the refresh the page would still show
        // the earlier words.
        for (std::size_t n = 0; n < words.size(); ++n) image().setPllWord(n, words[n]);
        window->refreshWindowFromImage();
    }

    // Reads all eight words back from the image, so a test can compare the whole register set in
    // one expectation.
    Words words() {
        Words w{};
        for (std::size_t n = 0; n < w.size(); ++n) w[n] = image().pllWord(n);
        return w;
    }

    // Joins a row's cells from column 0 onward; column 0 holds bit 23, so the text reads like
    // std::bitset<24>::to_string of that word.
    std::string gridRow(int row) const {
        std::string bits;
        for (int c = 0; c < grid->columnCount(); ++c) bits += grid->cell(c, row).toStdString();
        return bits;
    }

    // Rows 0 to 7 stand for R0 to R7, so comparing the arrays shows any bit that changed anywhere
    // in the grid.
    std::array<std::string, 8> gridRows() const {
        std::array<std::string, 8> rows;
        for (int r = 0; r < 8; ++r) rows[static_cast<std::size_t>(r)] = gridRow(r);
        return rows;
    }

    void clickCell(int column, int row) {
        // The click lands in the centre of the cell's rectangle, so it selects exactly that column
        // and row.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(column, row).center());
        // Painting the selected cell is what brings its row's labels up to date.
        grid->repaint();
    }

    // Reads the named field of word R<word> from the register model, not from a control, so it
    // shows what was actually stored.
    std::int32_t field(int word, const char* name) { return window->registers().field(word, name); }

    QLabel* hexLabel(int row) { return control<QLabel>(("lblHexR" + std::to_string(row)).c_str()); }
    QLabel* caption(int row) { return control<QLabel>(("lblReg" + std::to_string(row)).c_str()); }
    // The caption colour is read from the WindowText role, which is the role the red and black
    // checks below rely on.
    static QColor colourOf(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

    // What the page shows in its field controls, in one comparable text.
    std::string pageState() {
        // Check boxes come first, then lists, each in findChildren order; that order is the same
        // on every call, so two states can be compared as plain strings.
        std::string state;
        for (auto* box : named<QWidget>(*window, "tabSystem")->findChildren<QCheckBox*>())
            state += box->objectName().toStdString() + (box->isChecked() ? "=1 " : "=0 ");
        for (auto* list : named<QWidget>(*window, "tabSystem")->findChildren<QComboBox*>())
            state += list->objectName().toStdString() + "=" + std::to_string(list->currentIndex()) + " ";
        return state + "RF_TOC=" + control<QLineEdit>("edtRF_TOC")->text().toStdString();
    }

    ScratchFolder folder;
    StringGrid* grid = nullptr;

private:
    std::filesystem::path m_previousFolder;
};

TEST_F(SystemPage, CheckingOsc2xSetsOneBitOfR4AndNothingElse) {
    load(kLoadedWords);
    const auto rowsBefore = gridRows();
    const std::string stateBefore = pageState();
    const QString frequencyBefore = named<QLineEdit>(*window, "edtNewFreq")->text();

    // OSC_2X is bit 12 of R4, so the click should add 0x1000 to the word: 0x21C799 becomes
    // 0x21D799.
    click(control<QCheckBox>("chkOSC_2X"));

    Words expected = kLoadedWords;
    expected[4] = 0x21D799;
    EXPECT_EQ(words(), expected);
    EXPECT_EQ(grid->cell(11, 4), "1");
    // Column 11 holds bit 12 (23 - 11); putting that one cell back to '0' means every other cell
    // of the grid must be unchanged.
    auto rowsAfter = gridRows();
    rowsAfter[4][11] = '0';
    EXPECT_EQ(rowsAfter, rowsBefore);
    std::string stateAfter = pageState();
    // "chkOSC_2X=1" is 11 characters long, so only that entry flips back before the states are
    // compared.
    stateAfter.replace(stateAfter.find("chkOSC_2X=1"), 11, "chkOSC_2X=0");
    EXPECT_EQ(stateAfter, stateBefore);
    EXPECT_EQ(named<QLineEdit>(*window, "edtNewFreq")->text(), frequencyBefore);

    // A second click clears the same bit, and all eight words return to the loaded set.
    click(control<QCheckBox>("chkOSC_2X"));
    EXPECT_EQ(words(), kLoadedWords);
}

TEST_F(SystemPage, ChoosingAnItemStoresItsIndexAndTheGridFollows) {
    load(kLoadedWords);
    // Item 15 of the 1x to 16x list is "16x". RF_CPG sits in bits 19 to 16 of R3, so 9 becomes 15
    // and 0x190C87 turns into 0x1F0C87, which columns 4 to 7 of the grid show as 1111.
    choose(control<QComboBox>("cboRF_CPG"), 15);
    EXPECT_EQ(control<QComboBox>("cboRF_CPG")->currentText(), "16x");
    EXPECT_EQ(field(3, "RF_CPG"), 15);
    EXPECT_EQ(image().pllWord(3), 0x1F0C87u);
    EXPECT_EQ(gridRow(3).substr(4, 4), "1111");

    // CSR sits in the top two bits of R6, which are columns 0 and 1 of the grid; index 0 clears
    // both.
    choose(control<QComboBox>("cboN_CSR"), 0);
    EXPECT_EQ(field(6, "CSR"), 0);
    EXPECT_EQ(gridRow(6).substr(0, 2), "00");
    // MUX sits in bits 7 to 4 of R4, so index 5 shows up as 0x50 under the mask 0xF0.
    choose(control<QComboBox>("cboMUX"), 5);
    EXPECT_EQ(control<QComboBox>("cboMUX")->currentText(), "IF Digitial LD (PP)");
    EXPECT_EQ(image().pllWord(4) & 0xF0u, 0x50u);
}

TEST_F(SystemPage, GridShowsEveryWordMostSignificantBitFirst) {
    // Each word has a different pattern, so a swapped row, a reversed bit order or a lost high bit
    // would show in the comparison.
    const Words patterns{0x800001, 0x400000, 0x000002, 0xFFFFFF, 0x000000, 0xA5A5A5, 0x123456, 0x00098F};
    load(patterns);
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(gridRow(r), std::bitset<24>(patterns[static_cast<std::size_t>(r)]).to_string()) << "R" << r;
}

TEST_F(SystemPage, CounterFieldRefusesOutOfRangeAndEmptyTextsSilently) {
    load(kLoadedWords);  // RF_TOC 4
    auto* counter = control<QLineEdit>("edtRF_TOC");
    struct Case {
        const char* typed;
        std::int32_t stored;
        const char* shown;
        bool parked;
    };
    // RF_TOC holds 14 bits, 0 to 16383. A refused text (16384, an empty field or -1) keeps the
    // last stored value, puts its digits back and moves the focus to Edit1. An accepted text stays
    // in the field as it was typed, so "$10" is stored as 16 but still shown as "$10".
    const Case cases[] = {
        {"16384", 4, "4", true},       {"16383", 16383, "16383", false}, {"", 16383, "16383", true},
        {"-1", 16383, "16383", true},  {"0", 0, "0", false},             {"$10", 16, "$10", false},
    };
    for (const Case& c : cases) {
        QTest::mouseClick(counter, Qt::LeftButton);
        ASSERT_EQ(focused(), counter) << c.typed;
        EXPECT_TRUE(counter->text().isEmpty()) << "entering clears the field";
        QTest::keyClicks(counter, QString::fromLatin1(c.typed));
        // Moving the focus to another control is what makes the field take its text; whether the
        // focus then ends up in Edit1 shows whether the text was refused.
        control<QCheckBox>("chkDIV4")->setFocus(Qt::OtherFocusReason);  // leave towards another control

        EXPECT_EQ(field(6, "RF_TOC"), c.stored) << c.typed;
        EXPECT_EQ(counter->text().toStdString(), c.shown) << c.typed;
        // RF_TOC occupies bits 17 to 4 of R6: for the loaded 0x6C004D, shifting right by 4 and
        // masking with 0x3FFF gives 4.
        EXPECT_EQ((image().pllWord(6) >> 4) & 0x3FFFu, static_cast<std::uint32_t>(c.stored)) << c.typed;
        EXPECT_EQ(focused() == named<QLineEdit>(*window, "Edit1"), c.parked) << c.typed;
    }
    EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(SystemPage, CounterFieldNotANumberShowsTheConversionErrorAndKeepsTheValue) {
    load(kLoadedWords);
    auto* counter = control<QLineEdit>("edtRF_TOC");
    QTest::mouseClick(counter, Qt::LeftButton);
    QTest::keyClicks(counter, QStringLiteral("12a"));
    window->parkFocus();

    // Unlike the silent refusals above, text that is not a number brings up exactly one message
    // box, and the field and every word keep their loaded values.
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text, "'12a' is not a valid integer value");
    EXPECT_EQ(field(6, "RF_TOC"), 4);
    EXPECT_EQ(words(), kLoadedWords);
    EXPECT_EQ(counter->text(), "4");
}

TEST_F(SystemPage, EnterInTheCounterFieldLeavesItAndStoresTheValue) {
    load(kLoadedWords);
    auto* counter = control<QLineEdit>("edtRF_TOC");
    QTest::mouseClick(counter, Qt::LeftButton);
    QTest::keyClicks(counter, QStringLiteral("100"));
    // Enter both stores the value and moves the focus to Edit1. 100 is 0x64, which sits at 0x640
    // in R6, so 0x6C004D becomes 0x6C064D.
    QTest::keyClick(counter, Qt::Key_Return);
    EXPECT_EQ(focused(), named<QLineEdit>(*window, "Edit1"));
    EXPECT_EQ(field(6, "RF_TOC"), 100);
    EXPECT_EQ(image().pllWord(6), 0x6C064Du);
}

TEST_F(SystemPage, SelectedRowShowsItsLoadedWordAndRedCaptionUntilAnotherRowIsSelected) {
    load(kLoadedWords);
    // Before any cell is clicked, no hex label is shown and every caption is black.
    for (int r = 0; r < 8; ++r) {
        EXPECT_TRUE(hexLabel(r)->isHidden()) << r;
        EXPECT_EQ(colourOf(caption(r)), QColor(Qt::black)) << r;
    }

    clickCell(7, 2);
    EXPECT_FALSE(hexLabel(2)->isHidden());
    EXPECT_EQ(hexLabel(2)->text(), "0x83C285");
    EXPECT_EQ(colourOf(caption(2)), QColor(Qt::red));

    // A second cell in the same row keeps that row selected, so its label stays visible.
    clickCell(20, 2);  // within the row: the label stays
    EXPECT_FALSE(hexLabel(2)->isHidden());

    // Selecting row 5 hides row 2's label and turns its caption black again; only the selected row
    // shows a label.
    clickCell(0, 5);
    EXPECT_TRUE(hexLabel(2)->isHidden());
    EXPECT_EQ(colourOf(caption(2)), QColor(Qt::black));
    EXPECT_FALSE(hexLabel(5)->isHidden());
    EXPECT_EQ(hexLabel(5)->text(), "0x00000B");
    EXPECT_EQ(colourOf(caption(5)), QColor(Qt::red));
    for (int r : {0, 1, 3, 4, 6, 7}) EXPECT_TRUE(hexLabel(r)->isHidden()) << r;
}

TEST_F(SystemPage, HexLabelShowsTheRegistersTwentyFourBitsInSixDigits) {
    Words loaded = kLoadedWords;
    // Only the low 24 bits appear in the label: 0xAB83C285 shows as "0x83C285", and 0xFF000000
    // shows as "0x000000".
    loaded[2] = 0xAB83C285;  // a word from a file, with bits above the register's
    loaded[7] = 0xFF000000;
    load(loaded);
    clickCell(0, 2);
    EXPECT_EQ(hexLabel(2)->text(), "0x83C285");
    clickCell(0, 7);
    EXPECT_EQ(hexLabel(7)->text(), "0x000000");
    EXPECT_LE(hexLabel(7)->sizeHint().width(), hexLabel(7)->width()) << "the whole text fits its label";
}

TEST_F(SystemPage, HexLabelKeepsTheLoadedWordAfterAPageEditAndFollowsTheNextUnpack) {
    load(kLoadedWords);
    // Selects R4 so its label is visible; the check box below then changes the packed word and the
    // grid, but not the label.
    clickCell(3, 4);
    click(control<QCheckBox>("chkOSC_2X"));
    grid->repaint();
    EXPECT_EQ(grid->cell(11, 4), "1");
    EXPECT_EQ(hexLabel(4)->text(), "0x21C799");

    // The refresh (the unpack) is what updates the label to the word as it now stands, 0x21D799.
    window->refreshWindowFromImage();  // as a read or an opened file would
    grid->repaint();
    EXPECT_EQ(hexLabel(4)->text(), "0x21D799");

    // A frequency entry unpacks after packing: the label shows the new R0.
    clickCell(0, 0);
    // Clicking into the field clears it before the digits are typed, and Enter then stores the
    // frequency.
    QTest::mouseClick(named<QLineEdit>(*window, "edtNewFreq"), Qt::LeftButton);
    QTest::keyClicks(named<QLineEdit>(*window, "edtNewFreq"), QStringLiteral("454500000"));
    QTest::keyClick(named<QLineEdit>(*window, "edtNewFreq"), Qt::Key_Return);
    grid->repaint();
    EXPECT_NE(image().pllWord(0), kLoadedWords[0]);
    EXPECT_EQ(hexLabel(0)->text(), hex(image().pllWord(0)));
}

TEST_F(SystemPage, RefreshShowsEveryFieldAndLeavesTheLoadedWordsAsTheyAre) {
    struct Control {
        const char* name;
        int word;
        const char* field;
    };
    const Control controls[] = {
        {"chkRF_PD", 1, "RF_PD"},   {"chkRF_RST", 7, "RF_RST"}, {"chkIF_PD", 2, "IF_PD"},
        {"chkIF_RST", 7, "IF_RST"}, {"chkATPU", 4, "ATPU"},     {"chkOSC_2X", 4, "OSC_2X"},
        {"chkOSC_OUT", 4, "OSC_OUT"}, {"chkDIV4", 7, "DIV4"},   {"cboFM", 4, "FM"},
        {"cboDITH", 4, "DITH"},     {"cboAccess", 3, "ACCESS"}, {"cboMUX", 4, "MUX"},
        {"cboRF_CPF", 6, "RF_CPF"}, {"cboN_CSR", 6, "CSR"},     {"cboRF_CPG", 3, "RF_CPG"},
    };
    // ACCESS 0 in R3; then every bit set; then every bit clear; then a mix.
    const Words wordSets[] = {
        {0x06D220, 0x019483, 0x83C285, 0x090C87, 0x21C799, 0x00000B, 0x6C004D, 0x00098F},
        {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {0x000001, 0x000001, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000},
        {0x06D220, 0xC19483, 0x03C285, 0xA50C87, 0x9A5E69, 0x00000B, 0x9BFFED, 0x0020CF},
    };
    // For each set, the refresh must leave the words exactly as loaded, and each control must
    // match its field. A check box is checked only when its field is 1, and a list's index equals
    // its field; findChild returns null for list names, which sends them to the list branch.
    for (const Words& loaded : wordSets) {
        load(loaded);
        EXPECT_EQ(words(), loaded);
        for (const Control& c : controls) {
            const std::int32_t value = field(c.word, c.field);
            if (auto* box = named<QWidget>(*window, "tabSystem")->findChild<QCheckBox*>(QString::fromLatin1(c.name)))
                EXPECT_EQ(box->isChecked(), value == 1) << c.name << " R3=" << loaded[3];
            else
                EXPECT_EQ(control<QComboBox>(c.name)->currentIndex(), value) << c.name << " R3=" << loaded[3];
        }
        EXPECT_EQ(control<QLineEdit>("edtRF_TOC")->text().toStdString(), std::to_string(field(6, "RF_TOC")));
    }
    // The first set has ACCESS 0 in R3, so loading it again brings the list back to its first
    // item.
    load(wordSets[0]);
    EXPECT_EQ(control<QComboBox>("cboAccess")->currentText(), "Disabled");
    EXPECT_EQ(field(3, "ACCESS"), 0);
}

TEST_F(SystemPage, FactoryRestoreShowsTheFactoryFieldsOnThePage) {
    load(kLoadedWords);
    clickCell(0, 3);
    // The loaded words are unsaved edits: Discard them, then Yes to the restore.
    prompter.boxAnswers = {BoxResult::Discard, BoxResult::Yes};
    trigger(*window, "Restoreallfactorysettings1");
    grid->repaint();
    EXPECT_EQ(control<QComboBox>("cboAccess")->currentText(), "R4");
    EXPECT_EQ(control<QComboBox>("cboMUX")->currentText(), "Logic Hight");
    // The grid shows the factory R3, 0xF90C87, while the R3 label selected above still shows the
    // loaded 0x190C87.
    EXPECT_EQ(gridRow(3), std::bitset<24>(0xF90C87).to_string());
    EXPECT_EQ(hexLabel(3)->text(), "0x190C87") << "no unpack: the label keeps the loaded word";
}

TEST_F(SystemPage, ControlsCarryTheirCaptionsAndItems) {
    const auto items = [this](const char* name) {
        QStringList texts;
        auto* list = control<QComboBox>(name);
        for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
        // Joins a list's item texts with '|', so a whole list can be compared in one string.
        return texts.join(QLatin1Char('|')).toStdString();
    };
    std::string gains;
    for (int i = 1; i <= 16; ++i) gains += (i > 1 ? "|" : "") + std::to_string(i) + "x";
    EXPECT_EQ(items("cboFM"), "4th Order Modulator|Reset Modulator|2nd Order Modulator|3rd Order Modulator");
    EXPECT_EQ(items("cboDITH"), "Disabled|Weak Dithering|Strong Dithering|Reserved");
    EXPECT_EQ(items("cboN_CSR"), "Disabled|1/2|1/4|1/16");
    EXPECT_EQ(items("cboRF_CPF"), gains);
    EXPECT_EQ(items("cboRF_CPG"), gains);
    EXPECT_EQ(items("cboAccess"),
              "Disabled|All Registers|R7,R6,&R5|R7,R6,&R4|R7,&R6|R7,R5,&R1|R7,&R5|R7,&R4|R7|R6,R5,&R4|R6,&R5|"
              "R6,&R4|R6|R5,&R4|R5|R4");
    EXPECT_EQ(items("cboMUX"),
              "Disabled|Logic Hight|Logic Low|RF/IF Dig LD (PP)|RF Digital LD (PP)|IF Digitial LD (PP)|"
              "RF/IF Analog LD (OD)|RF Analog LD (OD)|IF Analog LD (OD)|RF/IF Analog LD (PP)|RF Analog LD (PP)|"
              "IF Analog LD (PP)|IF R/2|IF N/2|RF R/2|RF N/2");
    for (const char* name : {"chkRF_PD", "chkRF_RST", "chkIF_PD", "chkIF_RST", "chkATPU", "chkOSC_2X",
                             "chkOSC_OUT", "chkDIV4"})
        EXPECT_EQ(control<QCheckBox>(name)->text().toStdString(), std::string(name).substr(3));

    QStringList groups;
    for (auto* group : named<QWidget>(*window, "tabSystem")->findChildren<QGroupBox*>()) groups << group->title();
    // The titles are sorted, so the comparison does not depend on the order findChildren returns.
    groups.sort();
    EXPECT_EQ(groups.join(QLatin1Char('|')).toStdString(),
              "Fastlock Controls|Fractional Controls|Lock Detect Adjustments|Misc Controls|Oscillator Controls|"
              "Power Down Controls|RF_PLL");
    EXPECT_EQ(grid->columnCount(), 24);
    EXPECT_EQ(grid->rowCount(), 8);
    for (int r = 0; r < 8; ++r) EXPECT_EQ(caption(r)->text().toStdString(), "R" + std::to_string(r));
}

} // namespace
} // namespace nv::test
