// The frequency field and the register settings file driven through the main
// window: typing a frequency, refusals, start-up from the settings file and
// the file written at close.

#include "support/temp_folder.h"
#include "synth/private_profile.h"
#include "synth/register_settings_file.h"
#include "named_control.h"
#include "window_fixture.h"

#include <QApplication>
#include <QLineEdit>

#include <filesystem>

namespace nv::test {
namespace {

class SynthWindow : public WindowFixture {
protected:
    // The window records its start folder when it is created, so each test
    // starts it inside a folder of its own, with or without a settings file.
    void SetUp() override {
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(folder.str());
    }
    void TearDown() override {
        window.reset();
        std::filesystem::current_path(m_previousFolder);
    }

    void start(const std::string& settings = {}) {
        if (!settings.empty()) writeText(settingsPath(), settings);
        WindowFixture::SetUp();
        frequency = control<QLineEdit>("edtNewFreq");
    }

    std::string settingsPath() const { return folder.file("NV8202485E.ini"); }

    // Clicks into the field (which clears it), types, and leaves it with Enter.
    // The window opens with the focus in the field, so it is parked first.
    void typeFrequency(const char* digits) {
        if (QApplication::focusWidget() != frequency || !frequency->text().isEmpty()) {
            window->parkFocus();
            QTest::mouseClick(frequency, Qt::LeftButton);
        }
        ASSERT_EQ(QApplication::focusWidget(), frequency);
        QTest::keyClicks(frequency, QString::fromLatin1(digits));
        QTest::keyClick(frequency, Qt::Key_Return);
    }

    std::uint32_t word(std::size_t n) { return window->image().pllWord(n); }

    ScratchFolder folder;
    QLineEdit* frequency = nullptr;

private:
    std::filesystem::path m_previousFolder;
};

TEST_F(SynthWindow, TypedFrequencyReachesTheTableFileTheUnitAndTheSettingsFile) {
    start();
    EXPECT_EQ(frequency->text(), "446400000");
    EXPECT_TRUE(prompter.boxes.empty());

    typeFrequency("454500000");
    EXPECT_TRUE(prompter.boxes.empty());
    EXPECT_EQ(frequency->text(), "454500000");
    EXPECT_EQ(word(0), 0x1E44ECu);
    EXPECT_EQ(word(1), 0x045CD3u);
    EXPECT_EQ(word(5), 0x00000Bu);

    const std::string table = folder.file("unit.tbl");
    prompter.fileAnswers.push_back(table);
    trigger(*window, "Save1");
    const std::string saved = readText(table);
    ASSERT_EQ(saved.size(), 4116u);
    EXPECT_EQ(saved.substr(2048 + 104, 8), std::string("\xEC\x44\x1E\x00\xD3\x5C\x04\x00", 8));

    // Write sends the block prepareConfigForWrite assembles from the image.
    window->image().prepareConfigForWrite();
    EXPECT_EQ(window->image().configImage[104], 0xEC);
    EXPECT_EQ(window->image().configImage[108], 0xD3);

    window->close();
    const std::string settings = readText(settingsPath());
    EXPECT_EQ(findProfileValue(settings, "Reg 0", "RF_N"), "242");
    EXPECT_EQ(findProfileValue(settings, "Reg 0", "RF_FN"), "630");
    EXPECT_EQ(findProfileValue(settings, "Reg 1", "RF_FD"), "1485");
    EXPECT_EQ(findProfileValue(settings, "Reg 1", "RF_R"), "4");
}

TEST_F(SynthWindow, RefusedFrequencyKeepsTheFocusAndTheWords) {
    start();
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {
        {"175002500", "Frequency Error!"},
        {"175000001", "Frequency Error!"},
        {"454501000", "Channel Spacing Error!"},
    };
    window->parkFocus();
    const auto before = window->registers().words();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        prompter.clear();
        typeFrequency(c.typed);
        ASSERT_EQ(prompter.boxes.size(), 1u);
        EXPECT_EQ(prompter.boxes[0].text, c.message);
        EXPECT_EQ(prompter.boxes[0].caption, "NV820 Zeda");
        EXPECT_EQ(prompter.boxes[0].icon, BoxIcon::Warning);
        EXPECT_EQ(prompter.boxes[0].buttons, BoxButtons::Ok);
        EXPECT_EQ(QApplication::focusWidget(), frequency);
        EXPECT_EQ(frequency->text(), c.typed) << "the refused text stays for correcting";
        EXPECT_EQ(window->registers().words(), before);
        // Backspace is how the user clears the refused text to try again.
        for (int i = 0; i < 9; ++i) QTest::keyClick(frequency, Qt::Key_Backspace);
    }
    typeFrequency("454500000");
    EXPECT_EQ(window->registers().word(0), 0x1E44ECu);
}

TEST_F(SynthWindow, LeavingTheFieldWithoutTypingPutsTheFrequencyBack) {
    start();
    window->parkFocus();
    QTest::mouseClick(frequency, Qt::LeftButton);
    EXPECT_EQ(frequency->text(), "");
    window->parkFocus();
    EXPECT_EQ(frequency->text(), "446400000");
    EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(SynthWindow, StartsFromTheSettingsFileWithItsPrescaler) {
    start("[Reg 1]\nRF_P=1\nRF_R=4\n[Reg 0]\nRF_N=122\nRF_FN=630\n");
    EXPECT_EQ(frequency->text(), "454500000");

    typeFrequency("430000000");
    EXPECT_EQ(window->registers().field(0, "RF_N"), 115) << "divider 115 with prescaler 16";
    window->close();
    EXPECT_EQ(findProfileValue(readText(settingsPath()), "Reg 0", "RF_N"), "115");
    EXPECT_EQ(findProfileValue(readText(settingsPath()), "Reg 1", "RF_P"), "1");
}

// The copy started first keeps the settings file; a second one in the same
// folder reads it, says so and leaves it as it is when it closes.
TEST_F(SynthWindow, ASecondCopyInTheFolderReadsTheSettingsButLeavesThemAlone) {
    const std::string settings = "[Reg 1]\nRF_P=1\nRF_R=4\n[Reg 0]\nRF_N=122\nRF_FN=630\n";
    writeText(settingsPath(), settings);
    window = std::make_unique<TForm1>(prompter);
    window->leaveSettingsToAnotherCopy();
    show();
    frequency = control<QLineEdit>("edtNewFreq");
    EXPECT_EQ(frequency->text(), "454500000");
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text, anotherCopyText(window->startFolder()));
    EXPECT_TRUE(prompter.boxes[0].text.starts_with("Another copy of NV820 Zeda is running in this folder"));

    typeFrequency("430000000");
    window->close();
    EXPECT_EQ(readText(settingsPath()), settings);
}

TEST_F(SynthWindow, WordsFromATableFileAreShownWithTheirOwnPrescaler) {
    start();
    window->parkFocus();
    const std::string table = folder.file("unit.tbl");
    prompter.fileAnswers.push_back(table);
    trigger(*window, "Save1");
    const std::string saved = readText(table);
    ASSERT_EQ(saved.size(), 4116u);

    const struct {
        const char* name;
        std::uint32_t r0, r1;
        const char* shown;
    } cases[] = {
        {"RF_P 1: divider 122 as B 7, C 2, A 2", 0x0F44EC, 0x445CD3, "454500000"},
        {"no reference divider", 0x1E44EC, 0x005CD3, "?"},
        {"R0 and R1 both zero: the default words", 0, 0, "451300000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = saved;
        for (std::size_t b = 0; b < 4; ++b) {
            bytes[2048 + 104 + b] = static_cast<char>(c.r0 >> (8 * b));
            bytes[2048 + 108 + b] = static_cast<char>(c.r1 >> (8 * b));
        }
        writeText(table, bytes);
        prompter.fileAnswers.push_back(table);
        // The words changed without the model record's sum: opened once confirmed.
        prompter.boxAnswers = {BoxResult::Yes};
        trigger(*window, "Open1");
        EXPECT_EQ(frequency->text(), c.shown);

        // Passing through the field without typing keeps the frequency; a
        // shown frequency is entered again (in the entry's own encoding), the
        // unknown mark is no entry and leaves the words as loaded.
        const auto loaded = window->registers().words();
        prompter.clear();
        window->refocus(frequency);
        window->parkFocus();
        EXPECT_TRUE(prompter.boxes.empty());
        EXPECT_EQ(frequency->text(), c.shown);
        if (std::string(c.shown) == "?") {
            EXPECT_EQ(window->registers().words(), loaded);
        }
    }
}

// A bad value costs its own key only: the window comes up with the keys
// after it read from the file.
TEST_F(SynthWindow, EmptyValueInTheSettingsFileCostsOnlyItsKey) {
    start("[Reg 0]\nRF_N=\nRF_FN=100\n");
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text, "Get RF_N Failed!\nDefault=54");
    EXPECT_EQ(prompter.boxes[0].caption, "NV820 Zeda");
    // RF_N keeps 54, RF_FN 100 is read, the rest are defaults: 14,850,000 x 30 + 2,500 x 100.
    EXPECT_EQ(frequency->text(), "445750000");
    EXPECT_EQ(control<QLineEdit>("edtAddr1")->text(), "1234560");
}

TEST_F(SynthWindow, LettersInTheSettingsFileCostOnlyTheirKey) {
    start("[Reg 0]\nRF_N=abc\n");
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text, "'abc' is not a valid integer value");
    EXPECT_EQ(frequency->text(), "446400000");
    EXPECT_EQ(word(0), 0x06C2D0u) << "RF_N 54 kept, RF_FN 360 read";
}

} // namespace
} // namespace nv::test
