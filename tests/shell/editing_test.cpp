// The editing controls of the key pages and the configuration page, driven by
// keyboard and mouse on the real widgets.

#include "shell/named_control.h"
#include "editing_window.h"

#include "config/editing_rules.h"
#include "shell/unit_text_guard.h"

#include <QClipboard>
#include <QTabWidget>

namespace nv::test {
namespace {

using Editing = EditingWindow;

// Each row gives the typed text, what Key 1 holds after leaving the field, and the refusal
// expected, if any.
TEST_F(Editing, CapcodeExitStoresValidNumbersAndRefusesTheRest) {
    struct Row {
        const char* typed;
        const char* stored;   // what Key 1 holds afterwards
        const char* message;  // nullptr: none
    };
    // The stored form is padded to seven digits: "8" becomes "0000008". Out-of-range values and
    // non-digits keep the earlier capcode.
    const Row rows[] = {
        {"8", "0000008", nullptr},
        {"2097151", "2097151", nullptr},
        {"7", "1234560", "Please insert a number between 8 to 2097151!"},
        {"2097152", "1234560", "Please insert a number between 8 to 2097151!"},
        {"-5", "1234560", "Please Input Decimal!"},
        {"12a", "1234560", "Please Input Decimal!"},
    };
    auto* field = control<QLineEdit>("edtAddr1");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        // Every row starts from the same stored capcode. A refused row is then seen by Key 1 still
        // holding "1234560".
        applyCapcodeExit(image(), 0, "1234560");
        window->refreshKeyFields();
        // Boxes from the previous row are dropped, so each row counts only its own.
        prompter.clear();

        // Typing and then leaving the field runs its leave rule, which checks the text and stores
        // it.
        typeAndLeave(field, QString::fromLatin1(row.typed));
        EXPECT_EQ(keyCapcode(0), row.stored);
        if (row.message == nullptr) {
            EXPECT_TRUE(prompter.boxes.empty());
            EXPECT_EQ(text(field), row.stored) << "the field shows the stored form";
            continue;
        }
        ASSERT_EQ(prompter.boxes.size(), 1u);
        EXPECT_EQ(prompter.boxes[0].text, row.message);
        // Capcode refusals carry the application caption, unlike the memo warnings further down.
        EXPECT_EQ(prompter.boxes[0].caption, "NV820 Zeda");
        EXPECT_EQ(focused(), field) << "the user is sent back to the field";
        EXPECT_EQ(text(field), row.typed) << "with the refused text still there";

        // Every attempt to leave with refused text brings another box, so the total reaches two.
        window->parkFocus();  // refused again on every leave
        EXPECT_EQ(prompter.boxes.size(), 2u);
        field->clear();
        // Leaving an emptied field gives up the edit: the stored capcode shows again and focus may
        // move on.
        window->parkFocus();  // an empty field gives up and shows the stored capcode
        EXPECT_EQ(text(field), "1234560");
        EXPECT_NE(focused(), field);
    }
}

TEST_F(Editing, LeavingACapcodeFieldUntouchedShowsItsCapcodeAgain) {
    auto* field = control<QLineEdit>("edtAddr5");
    field->setFocus(Qt::OtherFocusReason);
    // Entering the field empties it. Leaving it without typing shows the stored capcode again,
    // stores nothing new and raises no box.
    EXPECT_EQ(text(field), "") << "entering clears the field";
    window->parkFocus();
    EXPECT_EQ(text(field), "1234564");
    EXPECT_EQ(keyCapcode(4), "1234564");
    EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(Editing, EnterMovesToTheNextKeysFieldAcrossPages) {
    struct Row {
        const char* from;
        const char* to;
        QWidget* page;
    };
    // Each row gives a field, the next key's field and the page expected to be current afterwards.
    // The last row wraps from key 19 back to key 1 on the first page.
    const Row rows[] = {
        {"edtAddr3", "edtAddr4", named<QWidget>(*window, "TabSheet1")},
        {"edtAddr8", "edtAddr9", named<QWidget>(*window, "TabSheet2")},
        {"edtAddr16", "edtAddr17", named<QWidget>(*window, "TabSheet5")},
        {"edtAddr19", "edtAddr1", named<QWidget>(*window, "TabSheet1")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.from);
        auto* from = control<QLineEdit>(row.from);
        auto* to = control<QLineEdit>(row.to);
        // The field's grandparent is taken as its tab page and made current, so setFocus reaches a
        // visible field.
        named<QTabWidget>(*window, "pacCapMsg")->setCurrentWidget(from->parentWidget()->parentWidget());
        from->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(from, "4321");
        QTest::keyClick(from, Qt::Key_Return);
        EXPECT_EQ(named<QTabWidget>(*window, "pacCapMsg")->currentWidget(), row.page);
        EXPECT_EQ(focused(), to);
        EXPECT_EQ(text(to), "") << "the next field was entered";
        // Enter left the field, which stored "4321" padded to seven digits.
        EXPECT_EQ(text(from), "0004321") << "the field was left and stored";
    }
    EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(Editing, EnterOnARefusedCapcodeStaysInTheField) {
    auto* from = control<QLineEdit>("edtAddr8");
    from->setFocus(Qt::OtherFocusReason);
    // "12a" is refused as not decimal. Enter then raises exactly that box and moves neither the
    // page nor the focus, and Key 8 keeps its capcode.
    QTest::keyClicks(from, "12a");
    QTest::keyClick(from, Qt::Key_Return);
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{"Please Input Decimal!"});
    EXPECT_EQ(named<QTabWidget>(*window, "pacCapMsg")->currentWidget(), named<QWidget>(*window, "TabSheet1"));
    EXPECT_EQ(focused(), from);
    EXPECT_EQ(keyCapcode(7), "1234567");
}

// Leaving a refused capcode for another field, by mouse or Tab: the user is
// sent back with the text still there, and the field they went for was never
// entered, so it neither clears nor runs its own leave rule.
TEST_F(Editing, RefusedCapcodeLeftForAnotherFieldLeavesThatFieldUntouched) {
    struct Row {
        const char* target;
        Qt::FocusReason reason;
    };
    const Row rows[] = {
        {"edtAddr2", Qt::MouseFocusReason},
        {"edtAddr2", Qt::TabFocusReason},
        {"edtNewFreq", Qt::MouseFocusReason},
    };
    auto* field = control<QLineEdit>("edtAddr1");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        auto* target = control<QLineEdit>(row.target);
        const std::string targetText = text(target);
        // Snapshot of the configuration words. It shows that leaving for the frequency field did
        // not run that field's own leave rule.
        const auto pllWords = image().workingConfig;
        prompter.clear();

        field->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(field, "12a");
        // Setting the focus with a mouse or Tab reason acts as the user moving away. The refused
        // field's leave rule takes the focus back.
        target->setFocus(row.reason);
        EXPECT_EQ(prompter.texts(), std::vector<std::string>{"Please Input Decimal!"});
        EXPECT_EQ(focused(), field);
        EXPECT_EQ(text(field), "12a");
        EXPECT_EQ(text(target), targetText);
        EXPECT_EQ(image().workingConfig, pllWords);
        EXPECT_EQ(keyCapcode(0), "1234560");
        EXPECT_EQ(keyCapcode(1), "1234561");

        // Leaving again is refused a second time. Clearing and leaving then restores Key 1, so the
        // next row starts clean.
        window->parkFocus();  // still refused
        EXPECT_EQ(prompter.boxes.size(), 2u);
        field->clear();
        window->parkFocus();
    }
}

TEST_F(Editing, ConfigurationCapcodesAreEditableOnlyWhileTheirMessageIsEnabled) {
    auto* led = control<QLineEdit>("edtAddr51");
    auto* ledText = control<QLineEdit>("edtOnString");
    auto* timeout = control<QLineEdit>("edtAddr52");
    auto* timeoutText = control<QLineEdit>("edtTimeoutMsg");
    named<QTabWidget>(*window, "pacCapMsg")->setCurrentWidget(named<QWidget>(*window, "TabSheet4"));
    // Both LED fields start disabled, matching an LED message enable byte that is off at the
    // start.
    EXPECT_FALSE(led->isEnabled());
    EXPECT_FALSE(ledText->isEnabled());

    // chkCtl3 sets the LED enable byte and enables only the LED fields. The timeout fields follow
    // chkCtl4.
    click(control<QCheckBox>("chkCtl3"));
    EXPECT_EQ(image().configByte(cfg::kLedMessageEnable), 1);
    EXPECT_TRUE(led->isEnabled());
    EXPECT_TRUE(ledText->isEnabled());
    EXPECT_FALSE(timeout->isEnabled());
    EXPECT_FALSE(timeoutText->isEnabled());

    typeAndLeave(led, "123");
    ledText->setFocus(Qt::OtherFocusReason);
    ledText->selectAll();
    // Spaces are typed around the word, but the head text is stored trimmed as "Lobby".
    QTest::keyClicks(ledText, "  Lobby  ");
    window->parkFocus();
    // Reads the seven capcode characters straight from the working configuration bytes, not
    // through capcodeText.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image().workingConfig.data() + 61), 7), "0000123");
    EXPECT_EQ(headText(image(), HeadText::Led), "Lobby");
    EXPECT_EQ(text(led), "0000123");

    click(control<QCheckBox>("chkCtl3"));
    EXPECT_EQ(image().configByte(cfg::kLedMessageEnable), 0);
    EXPECT_FALSE(led->isEnabled());
    EXPECT_FALSE(ledText->isEnabled());
    // Disabling the message leaves its stored capcode as it was.
    EXPECT_EQ(capcodeText(image(), kLedCapcodeIndex), "0000123") << "unchanged by disabling";

    click(control<QCheckBox>("chkCtl4"));
    EXPECT_TRUE(timeout->isEnabled());
    EXPECT_TRUE(timeoutText->isEnabled());
    // The timeout capcode follows the same range rule. The refused "7" leaves the earlier capcode
    // stored.
    typeAndLeave(timeout, "7");
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{"Please insert a number between 8 to 2097151!"});
    EXPECT_EQ(capcodeText(image(), kTimeoutCapcodeIndex), "1234611");
}

TEST_F(Editing, NumericMessageRefusesAllButTheNumericPagerCharacters) {
    // List index 1 makes key 1's message numeric. Typed characters outside the numeric pager set
    // are dropped, each with its own warning.
    choose(control<QComboBox>("cboType1"), 1);
    click(control<QCheckBox>("chkCan1"));
    auto* memo = control<MemoEdit>("memCanMsg1");
    memo->setFocus(Qt::OtherFocusReason);
    // From this input only 'A', 'a' and 'x' are dropped, which gives three boxes. Upper and lower
    // B–F and U, digits, space, '-', '[' and ']' stay.
    QTest::keyClicks(memo, "AaB-C D[E]FUbcdefu0x9");
    EXPECT_EQ(memo->toPlainText().toStdString(), "B-C D[E]FUbcdefu09");
    ASSERT_EQ(prompter.boxes.size(), 3u);
    for (const auto& box : prompter.boxes) {
        EXPECT_EQ(box.text, "Please insert a numeric !");
        EXPECT_EQ(box.caption, "Warning!");
        EXPECT_EQ(box.icon, BoxIcon::Stop);
    }

    prompter.clear();
    QTest::keyClick(memo, Qt::Key_Home);
    // Delete edits without inserting a character, so the character check raises nothing.
    QTest::keyClick(memo, Qt::Key_Delete);  // edits, types nothing
    EXPECT_EQ(memo->toPlainText().toStdString(), "-C D[E]FUbcdefu09");
    EXPECT_TRUE(prompter.boxes.empty());

    // List index 0 gives a message type that accepts letters and punctuation, so "Aa!" goes in
    // without a box.
    choose(control<QComboBox>("cboType2"), 0);
    click(control<QCheckBox>("chkCan2"));
    auto* alpha = control<MemoEdit>("memCanMsg2");
    alpha->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(alpha, "Aa!");
    EXPECT_EQ(alpha->toPlainText().toStdString(), "Aa!");
    EXPECT_TRUE(prompter.boxes.empty());
}

// The unit keeps one byte a character in the Western European code page:
// "€" is 0x80 there. A character it has no byte for is refused where it is
// typed or pasted, with its name, and the length counts the unit's bytes.
// Types text as a keyboard layout would: one key event per character (an
// emoji's two UTF-16 units in one), whatever its code point.
void typeText(QWidget* widget, const QString& text) {
    // toUcs4 keeps a surrogate pair as one code point, so the emoji arrives as a single event
    // carrying both UTF-16 units.
    for (const uint c : text.toUcs4()) {
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, one, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, one, Qt::NoModifier);
    }
}

TEST_F(Editing, MessagesAndHeadTextsHoldOnlyWhatTheUnitsCodePageHas) {
    click(control<QCheckBox>("chkCan1"));
    auto* memo = control<MemoEdit>("memCanMsg1");
    auto* length = control<QLineEdit>("edtCanLen1");
    memo->setFocus(Qt::OtherFocusReason);
    // Ω and the emoji have no byte in the code page and are refused one at a time. The euro sign
    // and spaces are kept.
    typeText(memo, QString::fromUtf8("Price 5\u20AC \u03A9\U0001F600"));
    EXPECT_EQ(memo->toPlainText(), QString::fromUtf8("Price 5\u20AC "));
    // The length is 9 because "Price 5€ " is nine characters of one byte each.
    EXPECT_EQ(text(length), "9");
    EXPECT_EQ(prompter.texts(),
              (std::vector<std::string>{refusedCharacterMessage(U'\u03A9'), refusedCharacterMessage(U'\U0001F600')}));
    EXPECT_TRUE(prompter.texts()[0].starts_with("The unit cannot hold \"\u03A9\" (U+03A9)"));
    window->parkFocus();
    // The euro is stored as 0x80, and a zero byte ends the message. The explicit length keeps that
    // zero in the expected string.
    EXPECT_EQ(slotBytes(0).substr(0, 10), std::string("Price 5\x80 \0", 10));

    // A paste with a character the page lacks is refused whole.
    prompter.clear();
    // é fits the code page but the arrow does not, so the whole paste is refused and the memo
    // keeps its text.
    QApplication::clipboard()->setText(QString::fromUtf8("caf\u00E9 \u2192 bar"));
    memo->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), QString::fromUtf8("Price 5\u20AC "));
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{refusedCharacterMessage(U'\u2192')});

    // The head texts too: typed or pasted, the text before the edit stays.
    prompter.clear();
    click(control<QCheckBox>("chkCtl3"));
    auto* ledText = control<QLineEdit>("edtOnString");
    ledText->setFocus(Qt::OtherFocusReason);
    ledText->selectAll();
    // é and the en dash both have bytes in the code page, so typing them is accepted. The pasted Ж
    // is then refused.
    typeText(ledText, QString::fromUtf8("Caf\u00E9\u2013"));
    QApplication::clipboard()->setText(QString::fromUtf8("\u0416"));
    QTest::keyClick(ledText, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ledText->text(), QString::fromUtf8("Caf\u00E9\u2013"));
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{refusedCharacterMessage(U'\u0416')});
    window->parkFocus();
    // The stored head text holds é as 0xE9 and the en dash as 0x96.
    EXPECT_EQ(headText(image(), HeadText::Led), "Caf\xE9\x96");
}

// A paste the field would change without a word is refused whole, with the
// message the typed equivalent gets: a capcode cut to seven digits would be
// another capcode, and a tab, bell or escape would go to the unit as a byte.
TEST_F(Editing, PastesTheFieldWouldChangeAreRefusedWithTheTypedMessage) {
    auto* capcode = control<QLineEdit>("edtAddr2");
    capcode->setFocus(Qt::OtherFocusReason);  // entering clears it
    // Each entry gives the pasted text, what the field shows afterwards, and the messages
    // expected.
    const struct {
        const char* pasted;
        const char* shown;
        std::vector<std::string> told;
    } pastes[] = {
        {"1234567890123", "", {"More then 7 digit !"}},
        {"2000000", "2000000", {}},
        {"5", "2000000", {}},  // a full field takes nothing more, as typing
    };
    for (const auto& p : pastes) {
        SCOPED_TRACE(p.pasted);
        prompter.clear();
        QApplication::clipboard()->setText(QString::fromLatin1(p.pasted));
        QTest::keyClick(capcode, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(text(capcode), p.shown);
        EXPECT_EQ(prompter.texts(), p.told);
    }
    capcode->clear();
    prompter.clear();
    // Eight digits pasted into an empty field are refused whole with a Retry/Cancel warning, and
    // the field stays empty.
    QApplication::clipboard()->setText(QStringLiteral("99999999"));
    QTest::keyClick(capcode, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].caption, "Warning!");
    EXPECT_EQ(prompter.boxes[0].buttons, BoxButtons::RetryCancel);
    EXPECT_EQ(text(capcode), "");

    click(control<QCheckBox>("chkCan3"));
    auto* memo = control<MemoEdit>("memCanMsg3");
    memo->setFocus(Qt::OtherFocusReason);
    typeText(memo, QStringLiteral("Hi"));
    // Tab, bell, escape and delete inside a paste each refuse the whole paste, and the message
    // names the character.
    for (const char32_t c : {U'\t', U'\a', U'\x1B', U'\x7F'}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        prompter.clear();
        // The control character sits in the middle of the paste. Refusing it whole means neither "
        // there" nor "!" arrives.
        QApplication::clipboard()->setText(QStringLiteral(" there") + QString::fromUcs4(&c, 1) + QStringLiteral("!"));
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("Hi"));
        EXPECT_EQ(prompter.texts(), std::vector<std::string>{refusedCharacterMessage(c)});
    }
    // Line breaks are the memo's own; typed control keys insert nothing and say nothing.
    prompter.clear();
    // CR LF is the memo's own line break and is kept. The typed Escape and Ctrl+G insert nothing
    // and raise nothing.
    QApplication::clipboard()->setText(QStringLiteral("\r\nyou"));
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Escape);
    QTest::keyClick(memo, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(memo->text(), QStringLiteral("Hi\r\nyou"));
    EXPECT_TRUE(prompter.texts().empty());
    EXPECT_TRUE(refusedCharacterMessage(U'\t').starts_with("The text holds the control character U+0009"));
}

// Bytes a unit or table file already holds are shown as the code page shows
// them (0x81 has no character there and shows as the control character of
// its number) and go back unchanged.
TEST_F(Editing, BytesOfTheUnitAreShownInItsCodePageAndKeptAsTheyAre) {
    // The expected display maps 0x80 to €, 0x81 to U+0081, 0x9F to Ÿ, 0xE9 to é and 0xFF to ÿ.
    const std::string bytes = "\x80\x81\x9F\xE9\xFF";
    storeMessage(image(), 0, bytes);
    // The key is marked canned so the memo shows its slot and is enabled.
    image().keyTable[0].canned = 1;
    window->refreshKeyFields();
    auto* memo = control<MemoEdit>("memCanMsg1");
    EXPECT_EQ(memo->toPlainText(), QString::fromUtf8("\u20AC\u0081\u0178\u00E9\u00FF"));
    EXPECT_EQ(text(control<QLineEdit>("edtCanLen1")), "5");
    memo->setFocus(Qt::OtherFocusReason);
    // Entering and leaving without an edit writes the same five bytes back, followed by a zero.
    window->parkFocus();
    EXPECT_EQ(slotBytes(0).substr(0, 6), bytes + '\0');
    EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(Editing, ShorterMessageLeavesZerosAndTheLengthCountsLineBreaksTwice) {
    click(control<QCheckBox>("chkCan11"));
    auto* memo = control<MemoEdit>("memCanMsg111");
    auto* length = control<QLineEdit>("edtCanLen11");
    typeAndLeave(memo, "Hello World");
    EXPECT_EQ(text(length), "11");
    EXPECT_EQ(slotBytes(10).substr(0, 11), "Hello World");

    memo->setFocus(Qt::OtherFocusReason);
    memo->selectAll();
    QTest::keyClicks(memo, "Hi");
    EXPECT_EQ(text(length), "2") << "shown while typing";
    window->parkFocus();
    // Slots are 80 bytes. Shortening to "Hi" zero-fills the other 78, so no "llo World" remains.
    EXPECT_EQ(slotBytes(10), std::string("Hi") + std::string(78, '\0'));
    EXPECT_EQ(messageLengthByte(image(), 10), 2);

    memo->setFocus(Qt::OtherFocusReason);
    // Return inserts CR LF, which counts as two bytes: 2 for "Hi" plus 2 plus 1 for "x" makes 5.
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "x");
    EXPECT_EQ(text(length), "5");
    window->parkFocus();
    EXPECT_EQ(slotBytes(10).substr(0, 6), std::string("Hi\r\nx\0", 6));
    EXPECT_EQ(messageLengthByte(image(), 10), 5);

    // Refreshing reads the five bytes back and shows the same text and length.
    window->refreshKeyFields();
    EXPECT_EQ(memo->text().toStdString(), "Hi\r\nx");
    EXPECT_EQ(text(length), "5");
}

TEST_F(Editing, UncheckingCannedEmptiesAndDisablesTheMemoAndClearsTheSlot) {
    auto* box = control<QCheckBox>("chkCan17");
    auto* memo = control<MemoEdit>("memCanMsg17");
    named<QTabWidget>(*window, "pacCapMsg")->setCurrentWidget(named<QWidget>(*window, "TabSheet5"));
    EXPECT_FALSE(memo->isEnabled());
    click(box);
    EXPECT_TRUE(memo->isEnabled());
    EXPECT_EQ(image().keyTable[16].canned, 1);
    typeAndLeave(memo, "Front desk");

    // Unchecking clears the canned flag, the memo, the length byte and all 80 slot bytes, and the
    // length field shows 0.
    click(box);
    EXPECT_EQ(image().keyTable[16].canned, 0);
    EXPECT_FALSE(memo->isEnabled());
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_EQ(messageLengthByte(image(), 16), 0);
    EXPECT_EQ(slotBytes(16), std::string(80, '\0'));
    EXPECT_EQ(text(control<QLineEdit>("edtCanLen17")), "0");
}

TEST_F(Editing, ChangingTheTypeClearsTheMessage) {
    click(control<QCheckBox>("chkCan3"));
    typeAndLeave(control<MemoEdit>("memCanMsg3"), "123");
    auto* list = control<QComboBox>("cboType3");
    // Activating the item already shown counts as no change, so the message survives. Only a real
    // change clears it.
    emit list->activated(0);  // the type it already has: no change
    EXPECT_EQ(slotBytes(2).substr(0, 4), std::string("123\0", 4));
    // List index 1 stores messageType 2.
    choose(control<QComboBox>("cboType3"), 1);
    EXPECT_EQ(image().keyTable[2].messageType, 2);
    EXPECT_TRUE(control<MemoEdit>("memCanMsg3")->toPlainText().isEmpty());
    EXPECT_EQ(text(control<QLineEdit>("edtCanLen3")), "0");
    EXPECT_EQ(slotBytes(2), std::string(80, '\0'));
}

TEST_F(Editing, ChoosingTheBaudRateAlreadyShownKeepsCodesThatDifferBetweenKeys) {
    // Key 6 is given a code that differs from key 1's code, 2.
    image().keyTable[5].baudCode = 1;  // as a file or a unit written by other means may hold
    auto* list = control<QComboBox>("cboBaud");
    // Choosing the item already shown writes nothing, so mixed codes survive. A real choice writes
    // one code to every key.
    emit list->activated(list->currentIndex());  // the item already shown: no change
    EXPECT_EQ(image().keyTable[5].baudCode, 1);
    EXPECT_EQ(image().keyTable[0].baudCode, 2);
    // Index 2 writes code 3 to every key.
    choose(list, 2);
    for (const auto& entry : image().keyTable) EXPECT_EQ(entry.baudCode, 3);
}

TEST_F(Editing, KeyListsWriteTheirCodes) {
    choose(control<QComboBox>("cboBaud"), 2);
    for (const auto& entry : image().keyTable) EXPECT_EQ(entry.baudCode, 3);
    // Index 0 writes code 1.
    choose(control<QComboBox>("cboBaud"), 0);
    for (const auto& entry : image().keyTable) EXPECT_EQ(entry.baudCode, 1);

    // The fourth key's list writes only keyTable[3]. The next key keeps 0.
    choose(control<QComboBox>("cboFunBit4"), 3);
    EXPECT_EQ(image().keyTable[3].functionBits, 3);
    EXPECT_EQ(image().keyTable[4].functionBits, 0);
}

TEST_F(Editing, ConfigurationListsAndBoxesWriteTheirCodes) {
    named<QTabWidget>(*window, "pacCapMsg")->setCurrentWidget(named<QWidget>(*window, "TabSheet4"));
    // The list indexes map to stored values: repeat index 5 gives 300, timeout index 1 gives 200,
    // heartbeat index 7 gives 24, LED mode index 1 gives 1.
    choose(control<QComboBox>("cboRepTime"), 5);
    choose(control<QComboBox>("cboTimeout1"), 1);
    choose(control<QComboBox>("cboHeartBeat"), 7);
    choose(control<QComboBox>("cboLEDMode"), 1);
    EXPECT_EQ(image().configWord16(cfg::kKeyRepeatSeconds), 300);
    EXPECT_EQ(image().configByte(cfg::kFKeyTimeout), 200);
    EXPECT_EQ(image().configByte(cfg::kHeartbeat), 24);
    EXPECT_EQ(image().configByte(cfg::kLedMode), 1);

    // Checked writes 0xAA, and unchecked writes 0x00.
    click(control<QCheckBox>("chkWaveOut"));
    EXPECT_EQ(image().configByte(cfg::kWaveOut128Hz), 0xAA);
    click(control<QCheckBox>("chkWaveOut"));
    EXPECT_EQ(image().configByte(cfg::kWaveOut128Hz), 0x00);
    // After one click, the polarity byte reads 0.
    click(control<QCheckBox>("chkCtl1"));
    EXPECT_EQ(image().configByte(cfg::kInvertPolarity), 0);
}

// Values that no list item maps to are shown as index -1. The image keeps them, since refreshing
// writes nothing back for lists.
TEST_F(Editing, RefreshShowsOutOfTableValuesAsNoSelectionAndKeepsThem) {
    image().keyTable[5].messageType = 9;
    image().keyTable[0].baudCode = 7;
    image().keyTable[6].functionBits = 4;
    image().setConfigByte(cfg::kLedMode, 5);
    window->refreshKeyFields();
    window->refreshConfigPage();
    EXPECT_EQ(control<QComboBox>("cboType6")->currentIndex(), -1);
    EXPECT_EQ(control<QComboBox>("cboBaud")->currentIndex(), -1);
    EXPECT_EQ(control<QComboBox>("cboFunBit7")->currentIndex(), -1);
    EXPECT_EQ(control<QComboBox>("cboLEDMode")->currentIndex(), -1);
    EXPECT_EQ(image().keyTable[5].messageType, 9);
    EXPECT_EQ(image().keyTable[0].baudCode, 7);
    EXPECT_EQ(image().configByte(cfg::kLedMode), 5);
}

TEST_F(Editing, RefreshRunsABoxsClickRuleOnlyWhenItsStateChanges) {
    // Wave output: 0x01 is not "on"; an unchecked box stays unchecked and
    // writes nothing, a checked one turns off and writes 0x00.
    image().setConfigByte(cfg::kWaveOut128Hz, 0x01);
    window->refreshConfigPage();
    EXPECT_FALSE(control<QCheckBox>("chkWaveOut")->isChecked());
    EXPECT_EQ(image().configByte(cfg::kWaveOut128Hz), 0x01);

    image().setConfigByte(cfg::kWaveOut128Hz, 0xAA);
    window->refreshConfigPage();
    EXPECT_TRUE(control<QCheckBox>("chkWaveOut")->isChecked());
    // Going from checked to unchecked runs the click rule, which writes 0x00 over the 0x01.
    image().setConfigByte(cfg::kWaveOut128Hz, 0x01);
    window->refreshConfigPage();
    EXPECT_FALSE(control<QCheckBox>("chkWaveOut")->isChecked());
    EXPECT_EQ(image().configByte(cfg::kWaveOut128Hz), 0x00);

    // A key that loses its canned flag has its message cleared before the
    // memo and length are shown.
    image().keyTable[1].canned = 1;
    // The first refresh enables the memo. The second shows the stored text.
    window->refreshKeyFields();
    storeMessage(image(), 1, "Kept while canned");
    window->refreshKeyFields();
    EXPECT_EQ(control<MemoEdit>("memCanMsg2")->toPlainText().toStdString(), "Kept while canned");
    image().keyTable[1].canned = 0;
    window->refreshKeyFields();
    EXPECT_EQ(messageLengthByte(image(), 1), 0);
    EXPECT_TRUE(control<MemoEdit>("memCanMsg2")->toPlainText().isEmpty());
    EXPECT_FALSE(control<MemoEdit>("memCanMsg2")->isEnabled());
}

TEST_F(Editing, RefreshEnablesTheMessageFieldsFromTheImage) {
    image().setConfigByte(cfg::kTimeoutMessageEnable, 1);
    window->refreshConfigPage();
    EXPECT_TRUE(control<QCheckBox>("chkCtl4")->isChecked());
    EXPECT_TRUE(control<QLineEdit>("edtAddr52")->isEnabled());
    EXPECT_TRUE(control<QLineEdit>("edtTimeoutMsg")->isEnabled());
    EXPECT_FALSE(control<QLineEdit>("edtAddr51")->isEnabled());
}

TEST_F(Editing, HeadTextWithoutZeroByteNeverSpillsIntoTheNextField) {
    // Twenty bytes from kTimeoutHeader are filled with 'T' and none is zero.
    std::memset(image().workingConfig.data() + cfg::kTimeoutHeader, 'T', 20);
    image().setConfigByte(cfg::kTimeoutMessageEnable, 1);
    window->refreshConfigPage();
    const auto ledHeader = headText(image(), HeadText::Led);
    auto* field = control<QLineEdit>("edtTimeoutMsg");
    named<QTabWidget>(*window, "pacCapMsg")->setCurrentWidget(named<QWidget>(*window, "TabSheet4"));
    field->setFocus(Qt::OtherFocusReason);
    // Moves the cursor to the end without selecting, so "ZZ" is appended.
    field->end(false);
    QTest::keyClicks(field, "ZZ");
    window->parkFocus();
    // The stored text is cut to 19 characters with a zero at byte 19, and the LED header is
    // unchanged.
    EXPECT_EQ(headText(image(), HeadText::Timeout).size(), 19u);
    EXPECT_EQ(image().workingConfig[cfg::kTimeoutHeader + 19], 0);
    EXPECT_EQ(headText(image(), HeadText::Led), ledHeader);
}

TEST_F(Editing, FrequencyFieldTakesDigitsOnlyAndEnterParksTheFocus) {
    auto* field = control<QLineEdit>("edtNewFreq");
    window->parkFocus();  // the window may have put its first focus here
    field->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(text(field), "");
    // The 'x' is dropped with one warning, and the digits around it are kept.
    QTest::keyClicks(field, "45x4500000");
    EXPECT_EQ(text(field), "454500000");
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text, "Please insert a numeric  !");
    EXPECT_EQ(prompter.boxes[0].caption, "Warning!");
    // Enter moves the focus to Edit1.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(focused(), named<QLineEdit>(*window, "Edit1"));
}

} // namespace
} // namespace nv::test
