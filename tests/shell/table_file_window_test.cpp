// Save, Open and Restore all factory settings from the window: the dialogs
// and boxes the user sees, the bytes on disk and the controls afterwards.

#include "shell/named_control.h"
#include "editing_window.h"

#include "config/editing_rules.h"
#include "support/temp_folder.h"
#include "synth/pll_register_set.h"

#include <QLabel>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>

namespace nv::test {
namespace {

// Fixture over EditingWindow that adds a scratch folder, raw file reads and writes, Save and Open
// helpers, and snapshots of the controls and of the image, so each test can compare the state
// before and after a command.
class TableFileWindow : public EditingWindow {
protected:
    // Each test writes its table files here, so cases never see another test's files.
    ScratchFolder folder;

    // Reads the whole file as raw bytes. A path that cannot be opened gives an empty vector, so
    // the size assertions fail instead of throwing.
    static std::vector<Byte> readAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Truncates on open, so rewriting a file with a shorter table leaves none of the old tail
    // behind.
    static void writeAll(const std::string& path, const std::vector<Byte>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // The answer is queued before the action is triggered, because the Save dialog is shown while
    // the action runs and takes the next queued answer.
    void save(const std::string& path) {
        prompter.fileAnswers.push_back(path);
        trigger(*window, "Save1");
    }
    // Passing std::nullopt makes the Open dialog come back cancelled, as the cancelling tests rely
    // on.
    void open(const std::optional<std::string>& path) {
        prompter.fileAnswers.push_back(path);
        trigger(*window, "Open1");
    }

    // What every editing control shows: text, position, checked and enabled state.
    std::map<std::string, std::string> controlStates() const {
        // Keys are object names, and unnamed widgets are skipped. Each value ends in " on" or "
        // off", so a change in the enabled state alone also makes two snapshots differ.
        std::map<std::string, std::string> out;
        const auto enabled = [](const QWidget* w) { return w->isEnabled() ? " on" : " off"; };
        for (const auto* w : window->findChildren<QLineEdit*>())
            if (!w->objectName().isEmpty()) out[w->objectName().toStdString()] = w->text().toStdString() + enabled(w);
        for (const auto* w : window->findChildren<QComboBox*>())
            if (!w->objectName().isEmpty())
                out[w->objectName().toStdString()] = std::to_string(w->currentIndex()) + enabled(w);
        for (const auto* w : window->findChildren<QCheckBox*>())
            if (!w->objectName().isEmpty())
                out[w->objectName().toStdString()] = std::string(w->isChecked() ? "checked" : "unchecked") + enabled(w);
        for (const auto* w : window->findChildren<MemoEdit*>())
            if (!w->objectName().isEmpty()) out[w->objectName().toStdString()] = w->text().toStdString() + enabled(w);
        return out;
    }

    // A table whose bytes are far from anything the start-up image holds.
    static std::vector<Byte> patternedTable(std::size_t size) {
        std::vector<Byte> bytes(size);
        // Gives each byte (i*7+3) mod 256. For example, i=0 gives 3, i=1 gives 10, i=36 gives 255,
        // and i=37 wraps to 6.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<Byte>((i * 7 + 3) & 0xFF);
        return bytes;
    }

    // Holds the four parts of the image that a successful Open would overwrite, copied by value so
    // that later changes do not reach the snapshot.
    struct ImageCopy {
        std::array<KeyEntry, kKeyCount> keys;
        Block database;
        std::array<Byte, kConfigSettingsSize> working;
        Block config;
    };
    ImageCopy copyOfImage() {
        return {image().keyTable, image().databaseImage, image().workingConfig, image().configImage};
    }
    void expectImage(const ImageCopy& c) {
        // The key table is compared as raw bytes with memcmp, so any padding inside KeyEntry takes
        // part in the comparison too.
        EXPECT_EQ(std::memcmp(image().keyTable.data(), c.keys.data(), sizeof c.keys), 0);
        EXPECT_EQ(image().databaseImage, c.database);
        EXPECT_EQ(image().workingConfig, c.working);
        EXPECT_EQ(image().configImage, c.config);
    }
};

TEST_F(TableFileWindow, SaveRightAfterStartUpWritesTheTableAndReopensToTheSameControls) {
    const auto atStartUp = controlStates();
    const std::string path = folder.file("startup.tbl");
    save(path);
    EXPECT_TRUE(prompter.boxes.empty());

    const std::vector<Byte> bytes = readAll(path);
    // 4116 bytes are two 2048-byte blocks followed by a 20-byte trailer. Trailer bytes 4096–4110
    // hold the 15-byte tag, bytes 4111–4112 hold the sum, and the last three bytes are not checked
    // here.
    ASSERT_EQ(bytes.size(), 4116u);
    EXPECT_EQ(std::string(bytes.begin() + 4096, bytes.begin() + 4111), std::string("NV820Dizi\0\0\0\0\0\0", 15));
    // The sum covers the second block only and is reduced mod 65536, then stored low byte first.
    // For example, a total of 70000 gives 4464 (0x1170), so byte 4111 is 0x70 and byte 4112 is
    // 0x11.
    const unsigned sum = std::accumulate(bytes.begin() + 2048, bytes.begin() + 4096, 0u) % 65536u;
    EXPECT_EQ(bytes[4111], sum & 0xFF);
    EXPECT_EQ(bytes[4112], sum >> 8);

    // Change controls of every kind, then open the file again.
    typeAndLeave(control<QLineEdit>("edtAddr2"), "99");
    // One control of each widget kind is changed, so the final comparison proves that Open
    // restores line edits, lists, check boxes and memos alike.
    choose(control<QComboBox>("cboBaud"), 0);
    click(control<QCheckBox>("chkCan4"));
    typeAndLeave(control<MemoEdit>("memCanMsg4"), "note");
    choose(control<QComboBox>("cboTimeout"), 6);
    click(control<QCheckBox>("chkCtl3"));
    click(control<QCheckBox>("chkSTE"));
    typeAndLeave(control<QLineEdit>("edtNewFreq"), "446400000");
    ASSERT_TRUE(prompter.boxes.empty());
    // Guards the test itself: if the edits had changed nothing, the comparison after Open would
    // prove nothing.
    ASSERT_NE(controlStates(), atStartUp);

    open(path);
    // The one box: the question before the edits are lost, answered Discard.
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].buttons, BoxButtons::SaveDiscardCancel);
    // Every control is back at its start-up value, so the saved file carried everything the
    // controls show.
    EXPECT_EQ(controlStates(), atStartUp);
}

TEST_F(TableFileWindow, SaveParksTheFocusFirstSoTheFieldBeingEditedIsSaved) {
    auto* field = control<QLineEdit>("edtAddr1");
    // The test types into the focused field without leaving it, so the value reaches the image
    // only if Save moves the focus away first.
    field->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(field, "4242");
    const std::string path = folder.file("edited.tbl");
    save(path);
    const std::vector<Byte> bytes = readAll(path);
    ASSERT_EQ(bytes.size(), 4116u);
    // The first seven bytes hold key 0's capcode as zero-padded digits, so "4242" is stored as
    // "0004242".
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 7), "0004242");
}

TEST_F(TableFileWindow, SaveDialogOffersTheTableTypesAndRemembersTheName) {
    // No file answer is queued, so this dialog comes back cancelled and writes nothing.
    trigger(*window, "Save1");  // cancelled
    ASSERT_EQ(prompter.dialogs.size(), 1u);
    const PromptedDialog first = prompter.dialogs[0];
    EXPECT_TRUE(first.save);
    EXPECT_EQ(first.request.filter, "Table File[*.tbl]|*.tbl|Txt File[*.txt]|*.txt");
    EXPECT_EQ(first.request.defaultExtension, "tbl");
    EXPECT_TRUE(first.request.confirmOverwrite);
    EXPECT_EQ(first.request.initialFolder, window->startFolder());
    EXPECT_TRUE(prompter.boxes.empty());

    save(folder.file("site.tbl"));
    trigger(*window, "Save1");
    // The cancelled dialog, the one used by save(), and this new one make three, so the new dialog
    // is dialogs[2].
    ASSERT_EQ(prompter.dialogs.size(), 3u);
    EXPECT_EQ(prompter.dialogs[2].request.fileName, "site.tbl");
    // The folder last saved in is remembered.
    EXPECT_EQ(prompter.dialogs[2].request.initialFolder, folder.str());
}

TEST_F(TableFileWindow, SaveThatCannotWriteSaysSaveError) {
    // The parent folder does not exist, so opening the file for writing fails.
    save(folder.file("no-such-folder/unit.tbl"));
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text, "Save Error!");
    EXPECT_EQ(prompter.boxes[0].caption, "NV820 Zeda");
    EXPECT_EQ(prompter.boxes[0].icon, BoxIcon::Exclamation);
    EXPECT_EQ(prompter.boxes[0].buttons, BoxButtons::Ok);
}

TEST_F(TableFileWindow, OpenDialogAsksForAnExistingTableFile) {
    // The label is given text first, so the test shows that Open clears it even when the dialog is
    // cancelled.
    named<QLabel>(*window, "lblFilename")->setText(QStringLiteral("old"));
    open(std::nullopt);
    ASSERT_EQ(prompter.dialogs.size(), 1u);
    const FileDialogRequest& request = prompter.dialogs[0].request;
    EXPECT_FALSE(prompter.dialogs[0].save);
    EXPECT_EQ(request.filter, "Table files (*.tbl)|*.tbl");
    EXPECT_TRUE(request.mustExist);
    EXPECT_EQ(request.fileName, "");
    EXPECT_EQ(request.initialFolder, window->startFolder());
    EXPECT_TRUE(named<QLabel>(*window, "lblFilename")->text().isEmpty());
}

TEST_F(TableFileWindow, CancellingOpenStillReloadsTheKeysFromTheDatabase) {
    click(control<QCheckBox>("chkCan1"));
    typeAndLeave(control<MemoEdit>("memCanMsg1"), "kept");
    typeAndLeave(control<QLineEdit>("edtAddr2"), "99");
    choose(control<QComboBox>("cboType3"), 1);
    // The field edtAddr2 edits key index 1, and the "99" typed is stored as seven zero-padded
    // digits.
    EXPECT_EQ(keyCapcode(1), "0000099");

    open(std::nullopt);
    // The one box: the question before the edits are lost, answered Discard.
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].buttons, BoxButtons::SaveDiscardCancel);
    // Key 1 is back at its database value, which is 1234560 plus the key index, as the Restore
    // test below also shows.
    EXPECT_EQ(keyCapcode(1), "1234561");
    EXPECT_EQ(text(control<QLineEdit>("edtAddr2")), "1234561");
    EXPECT_EQ(control<QComboBox>("cboType3")->currentIndex(), 0);
    // The canned flag went back too, and with it the message it guarded.
    EXPECT_FALSE(control<QCheckBox>("chkCan1")->isChecked());
    // The message length byte of slot 0 is zero again, so the message text goes away together with
    // the canned flag.
    EXPECT_EQ(messageLengthByte(image(), 0), 0);
}

TEST_F(TableFileWindow, MessageTextsKeepTheirEditsWhenOpenIsCancelled) {
    click(control<QCheckBox>("chkCan5"));
    // After this Save, the canned flag of key index 4 is part of the database that a cancelled
    // Open reloads from.
    save(folder.file("canned.tbl"));  // the canned flag reaches the database
    typeAndLeave(control<MemoEdit>("memCanMsg5"), "edited");
    typeAndLeave(control<QLineEdit>("edtAddr5"), "555");
    open(std::nullopt);
    EXPECT_EQ(control<MemoEdit>("memCanMsg5")->text().toStdString(), "edited");
    // The slot bytes keep the edited text followed by its terminating NUL, while the address of
    // the same key goes back to 1234560 + 4.
    EXPECT_EQ(slotBytes(4).substr(0, 7), std::string("edited\0", 7));
    EXPECT_EQ(text(control<QLineEdit>("edtAddr5")), "1234564");
}

TEST_F(TableFileWindow, FileThatCannotBeReadGivesTheFileErrorAndLeavesTheImage) {
    // This file is 2647 bytes long, short of the 4116 a table needs.
    writeAll(folder.file("truncated.tbl"), patternedTable(2647));
    // A directory that carries a table file's name, so the name alone is not enough for Open to
    // accept it.
    std::filesystem::create_directory(folder.file("folder.tbl"));
    const std::string unreadable = "/proc/self/mem";  // opens, but its first read fails, even for root
    // The system's words stay first; why follows, as the command-line tool says it.
    const struct {
        std::string path;
        std::string why;
    } cases[] = {
        {folder.file("truncated.tbl"),
         "truncated.tbl: 2647 bytes; a table file is 4116 bytes. Is it a table file (.tbl) saved by nv820 or NV820 Zeda?"},
        {folder.file("folder.tbl"), "folder.tbl: not a plain file"},
        {folder.file("missing.tbl"), "missing.tbl: no such file"},
        {unreadable, "mem: cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The prompter is cleared for each case, so the box count and boxes[0] belong to this case
        // alone.
        prompter.clear();
        const ImageCopy before = copyOfImage();
        const auto shown = controlStates();
        open(c.path);
        ASSERT_EQ(prompter.boxes.size(), 1u);
        EXPECT_EQ(prompter.boxes[0].text,
                  "Can't perform one of the following file operations: Open, Seek, Read, Close.\n\n" + c.why);
        EXPECT_EQ(prompter.boxes[0].caption, "File Error");
        EXPECT_EQ(prompter.boxes[0].buttons, BoxButtons::OkCancel);
        // A failed Open must leave both the image and every control exactly as they were.
        expectImage(before);
        EXPECT_EQ(controlStates(), shown);
    }
}

// nv820 refuses a table whose model record does not match its configuration;
// the window says why in the same words and loads it only when told to.
TEST_F(TableFileWindow, DamagedTableIsLoadedOnlyAfterTheUserConfirms) {
    // This capcode differs from the one each case types before opening, so edtAddr1 shows whether
    // the good table was loaded.
    typeAndLeave(control<QLineEdit>("edtAddr1"), "2000000");
    save(folder.file("good.tbl"));
    const std::vector<Byte> good = readAll(folder.file("good.tbl"));
    std::vector<Byte> wrongName = good;
    // 2*2048 is where the trailer starts, so this changes one byte of the model name inside the
    // trailer.
    wrongName[2 * 2048 + model::kName] = 'X';
    std::vector<Byte> wrongSum = good;
    // Flipping the lowest bit of the stored sum's low byte makes the sum wrong while leaving the
    // size and the name correct.
    wrongSum[2 * 2048 + model::kSumLow] ^= 0x01;
    const struct {
        std::vector<Byte> bytes;
        std::string why;
    } cases[] = {{wrongName, "model name"}, {wrongSum, "sum"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        writeAll(folder.file("site.tbl"), c.bytes);
        typeAndLeave(control<QLineEdit>("edtAddr1"), "0000100");
        // Saving clears the unsaved edits, so the only box Open can show is the damage warning.
        save(folder.file("other.tbl"));
        prompter.clear();
        const ImageCopy before = copyOfImage();
        // Answering No must leave the image untouched and keep the value typed just before,
        // 0000100.
        prompter.boxAnswers = {BoxResult::No};
        open(folder.file("site.tbl"));
        ASSERT_EQ(prompter.boxes.size(), 1u);
        EXPECT_EQ(prompter.boxes[0].text, "site.tbl: damaged: its model record does not match its configuration (" +
                                              c.why + "). Use a backup, or read the unit again.\n\nOpen it anyway?");
        EXPECT_EQ(prompter.boxes[0].buttons, BoxButtons::YesNoDefaultNo);
        EXPECT_EQ(prompter.boxes[0].icon, BoxIcon::Warning);
        expectImage(before);
        EXPECT_EQ(text(control<QLineEdit>("edtAddr1")), "0000100");

        prompter.clear();
        prompter.boxAnswers = {BoxResult::Yes};
        open(folder.file("site.tbl"));
        EXPECT_EQ(prompter.boxes.size(), 1u);
        // Answering Yes loads the table anyway, and edtAddr1 shows the 2000000 saved in good.tbl.
        EXPECT_EQ(text(control<QLineEdit>("edtAddr1")), "2000000");
    }
    // A whole table opens without a word.
    prompter.clear();
    open(folder.file("good.tbl"));
    EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(TableFileWindow, UnknownTimeoutCodeGivesWayToThePositionTheListShowed) {
    save(folder.file("base.tbl"));
    std::vector<Byte> bytes = readAll(folder.file("base.tbl"));
    // This overwrites the timeout byte inside the configuration block, which starts at byte 2048.
    bytes[2048 + cfg::kKeyTimeout] = 7;
    writeAll(folder.file("timeout7.tbl"), bytes);
    auto* list = control<QComboBox>("cboTimeout");
    const int shownBefore = list->currentIndex();

    open(folder.file("timeout7.tbl"));
    EXPECT_EQ(list->currentIndex(), shownBefore);
    // The configuration takes the code at the list's current position, so the image and the list
    // agree again.
    EXPECT_EQ(image().configByte(cfg::kKeyTimeout), codeAtPosition(kTimeoutCodes, shownBefore));
}

TEST_F(TableFileWindow, AnyBytesOpenWithoutHarmAndSaveBackTheUntouchedConfigBytes) {
    const std::vector<Byte> tables[] = {patternedTable(4116), std::vector<Byte>(4116, 0xFF),
                                        std::vector<Byte>(4116, 0x00)};
    for (const auto& table : tables) {
        // Byte 5 tells the cases apart in failure output: 38 for the pattern (5*7+3), 255 for the
        // 0xFF table and 0 for the zero table.
        SCOPED_TRACE(int(table[5]));
        prompter.clear();
        writeAll(folder.file("any.tbl"), table);
        prompter.boxAnswers = {BoxResult::Yes};
        // None of these tables carries a matching trailer, so each one asks before loading.
        open(folder.file("any.tbl"));  // damaged, so loaded once confirmed
        ASSERT_EQ(prompter.boxes.size(), 1u);
        EXPECT_EQ(prompter.boxes[0].buttons, BoxButtons::YesNoDefaultNo);
        prompter.clear();
        save(folder.file("back.tbl"));
        const std::vector<Byte> saved = readAll(folder.file("back.tbl"));
        ASSERT_EQ(saved.size(), 4116u);
        // Configuration bytes 204 to 599 of the second block come back exactly as opened, whatever
        // they held, so Save writes them through untouched.
        EXPECT_TRUE(std::equal(saved.begin() + 2048 + 204, saved.begin() + 2048 + 600, table.begin() + 2048 + 204));
    }
    // After the last loop pass the window holds the all-zero table, so these checks see zero
    // codes.
    EXPECT_EQ(control<QComboBox>("cboType1")->currentIndex(), -1) << "type 0 has no item";
    EXPECT_EQ(control<QComboBox>("cboLEDMode")->currentIndex(), 0);
}

// The label holds the image file S29 Mode's Write programs; after a table file
// was opened, Write must ask for an image file instead of erasing the unit's
// image area under the table file's name.
TEST_F(TableFileWindow, OpenedTableFileIsNeverTakenForTheImageFile) {
    save(folder.file("unit.tbl"));
    // The label is set to an image file name, so the test can show that opening a table file
    // clears it.
    named<QLabel>(*window, "lblFilename")->setText(QStringLiteral("board.s29"));
    open(folder.file("unit.tbl"));
    ASSERT_TRUE(prompter.boxes.empty());
    EXPECT_TRUE(named<QLabel>(*window, "lblFilename")->text().isEmpty());

    window->switchToS29Mode();
    // With the label empty, the Write action asks for a file instead of writing.
    trigger(*window, "SpeedButton6Action");
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{"Please open file first !"});
    // Returns the window to Normal Mode, the mode the other tests start in.
    trigger(*window, "NormalMode1");
}

TEST_F(TableFileWindow, RestoreAsksThenBringsBackTheFactoryKeysButNotTheConfiguration) {
    typeAndLeave(control<QLineEdit>("edtAddr1"), "100");
    click(control<QCheckBox>("chkCan1"));
    typeAndLeave(control<MemoEdit>("memCanMsg1"), "edited");
    choose(control<QComboBox>("cboHeartBeat"), 3);
    const auto config = image().workingConfig;

    // First the question before the edits are lost, answered Discard.
    prompter.boxAnswers = {BoxResult::Discard, BoxResult::No};
    trigger(*window, "Restoreallfactorysettings1");
    ASSERT_EQ(prompter.boxes.size(), 2u);
    EXPECT_EQ(prompter.boxes[1].text,
              "It will restore all the settings to the factory-default settings and your setting will be lost.");
    EXPECT_EQ(prompter.boxes[1].caption, "NV615N Zeda");
    EXPECT_EQ(prompter.boxes[1].icon, BoxIcon::Exclamation);
    EXPECT_EQ(prompter.boxes[1].buttons, BoxButtons::YesNo);
    EXPECT_EQ(keyCapcode(0), "0000100");

    // The PLL words are set away from their factory values first, so the test can see Restore
    // reset them.
    for (std::size_t w = 0; w < 8; ++w) image().setPllWord(w, 0x0ABCDE);
    trigger(*window, "Restoreallfactorysettings1");  // Yes
    // A fresh image with its factory registers restored gives the reference words to compare
    // against.
    UnitImage factory;
    PllRegisterSet factoryRegisters(factory);
    factoryRegisters.restoreFactoryRegisters();
    for (std::size_t w = 0; w < 8; ++w) EXPECT_EQ(image().pllWord(w), factory.pllWord(w)) << w;
    // Each key gets 1234560 plus its index, written as seven digits.
    for (int k = 0; k < kKeyCount; ++k) EXPECT_EQ(keyCapcode(k), formatCapcode(1234560 + k));
    EXPECT_EQ(text(control<QLineEdit>("edtAddr1")), "1234560");
    EXPECT_FALSE(control<QCheckBox>("chkCan1")->isChecked());
    EXPECT_TRUE(control<MemoEdit>("memCanMsg1")->toPlainText().isEmpty());
    EXPECT_EQ(text(control<QLineEdit>("edtCanLen1")), "0");
    EXPECT_EQ(image().databaseImage, image().factorySnapshot);
    for (std::size_t b = 0; b < kConfigSettingsSize; ++b) {
        // These 32 bytes hold the eight PLL words checked above, so they are the only
        // configuration bytes that Restore is allowed to change.
        if (b >= cfg::kPllWords && b < cfg::kPllWords + 32) continue;  // the synthesizer's own
        ASSERT_EQ(image().workingConfig[b], config[b]) << b;
    }
    EXPECT_EQ(control<QComboBox>("cboHeartBeat")->currentIndex(), 3);
}

} // namespace
} // namespace nv::test
