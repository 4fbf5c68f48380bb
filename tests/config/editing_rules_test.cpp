/*
 * Tests the rules that turn user edits into changes to a UnitImage: capcode entry for keys and for
 * the two configuration capcodes, character filters, messages in the database's 80-byte slots with
 * their length bytes, the canned, type, function and baud lists, configuration lists and switches,
 * header texts, and factory restore. Each test starts from startupImage, usually keeps a copy as
 * `before`, applies one rule and compares whole arrays, so any write outside the intended bytes
 * fails. Key edits must change keyTable only; databaseImage changes through message writes,
 * storeKeysInDatabase or restore.
 */
#include "config/editing_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace nv {
namespace {

// The factory snapshot is taken right after the start-up image is built, so restoreFactoryDatabase
// has that state to return to.
UnitImage startupImage() {
    UnitImage image;
    image.buildStartupImage();
    image.takeFactorySnapshot();
    return image;
}

// Reads exactly the key's 7 capcode characters; no zero terminator is expected in the field.
std::string keyCapcode(const UnitImage& image, int key) {
    return std::string(image.keyTable[static_cast<std::size_t>(key)].capcode, 7);
}

// Takes all 80 bytes of the key's message slot, including any zeros after the text, so tests can
// see what a shorter message leaves behind.
std::string slotBytes(const UnitImage& image, int key) {
    return std::string(reinterpret_cast<const char*>(image.databaseImage.data() + db::slotOffset(key)), 80);
}

struct CapcodeCase {
    const char* text;
    CapcodeCheck check;
    const char* stored;  // what the key holds afterwards
};

TEST(CapcodeExit, ChecksConvertsAndStoresOnlyValidNumbers) {
    // Valid numbers run from 8 to 2097151 and are stored padded to 7 digits, with leading spaces
    // dropped ("  42" gives "0000042"). Any rejected text leaves key 3 at its start-up capcode
    // "1234563". A sign, a trailing space or a letter is NotDecimal, and the empty text has a
    // verdict of its own.
    const CapcodeCase cases[] = {
        {"8", CapcodeCheck::Valid, "0000008"},
        {"2097151", CapcodeCheck::Valid, "2097151"},
        {"  42", CapcodeCheck::Valid, "0000042"},
        {"0000123", CapcodeCheck::Valid, "0000123"},
        {"7", CapcodeCheck::OutOfRange, "1234563"},
        {"0", CapcodeCheck::OutOfRange, "1234563"},
        {"2097152", CapcodeCheck::OutOfRange, "1234563"},
        {"-5", CapcodeCheck::NotDecimal, "1234563"},
        {"12a", CapcodeCheck::NotDecimal, "1234563"},
        {"12 ", CapcodeCheck::NotDecimal, "1234563"},
        {"abc", CapcodeCheck::NotDecimal, "1234563"},
        {"", CapcodeCheck::Empty, "1234563"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        UnitImage image = startupImage();
        const UnitImage before = image;
        const CapcodeVerdict verdict = applyCapcodeExit(image, 3, c.text);
        EXPECT_EQ(verdict.check, c.check);
        EXPECT_EQ(keyCapcode(image, 3), c.stored);
        for (int k = 0; k < kKeyCount; ++k) {
            if (k != 3) {
                EXPECT_EQ(keyCapcode(image, k), keyCapcode(before, k));
            }
        }
        // Capcode edits touch neither the configuration nor the database image.
        EXPECT_EQ(image.workingConfig, before.workingConfig);
        EXPECT_EQ(image.databaseImage, before.databaseImage) << "key edits stay in keyTable";
    }
}

TEST(CapcodeExit, MessagesNameTheFault) {
    EXPECT_STREQ(checkCapcodeText("-5").message(), "Please Input Decimal!");
    EXPECT_STREQ(checkCapcodeText("12a").message(), "Please Input Decimal!");
    EXPECT_STREQ(checkCapcodeText("7").message(), "Please insert a number between 8 to 2097151!");
    EXPECT_STREQ(checkCapcodeText("2097152").message(), "Please insert a number between 8 to 2097151!");
    EXPECT_EQ(checkCapcodeText("8").message(), nullptr);
    // The Empty verdict carries no message text, unlike the other two failures.
    EXPECT_EQ(checkCapcodeText("").message(), nullptr);
}

// The two configuration indices send the same checks and padding into workingConfig bytes 61 to 67
// and 68 to 74, and no key changes.
TEST(CapcodeExit, ConfigurationCapcodesGoToTheirOwnSevenBytes) {
    UnitImage image = startupImage();
    const UnitImage before = image;
    applyCapcodeExit(image, kLedCapcodeIndex, "123");
    applyCapcodeExit(image, kTimeoutCapcodeIndex, "2097151");
    auto expected = before.workingConfig;
    std::memcpy(expected.data() + 61, "0000123", 7);
    std::memcpy(expected.data() + 68, "2097151", 7);
    EXPECT_EQ(image.workingConfig, expected);
    EXPECT_EQ(capcodeText(image, kLedCapcodeIndex), "0000123");
    EXPECT_EQ(capcodeText(image, kTimeoutCapcodeIndex), "2097151");
    for (int k = 0; k < kKeyCount; ++k) EXPECT_EQ(keyCapcode(image, k), keyCapcode(before, k));
}

TEST(CapcodeExit, UnknownFieldIndexWritesNothing) {
    UnitImage image = startupImage();
    const UnitImage before = image;
    // Index 19 is judged Valid yet writes nothing, and capcodeText of index 30 reads back as
    // empty.
    EXPECT_EQ(applyCapcodeExit(image, 19, "100").check, CapcodeCheck::Valid);
    EXPECT_EQ(image.workingConfig, before.workingConfig);
    EXPECT_EQ(capcodeText(image, 30), "");
    for (int k = 0; k < kKeyCount; ++k) EXPECT_EQ(keyCapcode(image, k), keyCapcode(before, k));
}

TEST(CapcodeGuard, TriggersOnlyBeyondSevenCharacters) {
    // The limit is the 7-character field width, so the guard fires at the eighth character.
    EXPECT_FALSE(capcodeTextTooLong(7));
    EXPECT_TRUE(capcodeTextTooLong(8));
}

TEST(NumericMessage, FilterPassesTheNumericPagerCharactersOnly) {
    // Allowed: digits, B to F in either case, U, square brackets, hyphen and space, plus backspace
    // and carriage return. Other letters, punctuation, line feed, escape, other control characters
    // and a byte above 0x7F are refused.
    for (char c : std::string("0123456789BCDEFbcdefUu[]- \b\r"))
        EXPECT_TRUE(numericMessageAccepts(c)) << int(c);
    for (char c : std::string("AaGgTtVvZz.,+*()!\n\x1b\x16"))
        EXPECT_FALSE(numericMessageAccepts(c)) << int(c);
    EXPECT_FALSE(numericMessageAccepts(static_cast<char>(0xC4)));
}

TEST(FrequencyField, TakesDigitsAndBackspaceOnly) {
    for (char c : std::string("0123456789\b")) EXPECT_TRUE(frequencyFieldAccepts(c)) << int(c);
    // Only digits and backspace pass; DEL (0x7F) is refused like any other key.
    for (char c : std::string("a.-+ \x7f")) EXPECT_FALSE(frequencyFieldAccepts(c)) << int(c);
}

TEST(MessageExit, ShorterMessageLeavesZerosBehindAndTouchesNoOtherKey) {
    UnitImage image = startupImage();
    storeMessage(image, 4, "Hello World");
    storeMessage(image, 5, "neighbour");
    const UnitImage before = image;

    // After the longer "Hello World", storing "Hi" returns 2, sets the length byte to 2 and zeroes
    // the other 78 bytes of the slot.
    EXPECT_EQ(storeMessage(image, 4, "Hi"), 2u);
    EXPECT_EQ(slotBytes(image, 4), std::string("Hi") + std::string(78, '\0'));
    EXPECT_EQ(messageLengthByte(image, 4), 2);
    EXPECT_EQ(slotText(image, 4), "Hi");
    for (std::size_t b = 0; b < kBlockSize; ++b) {
        // Every byte of the block may change only if it is key 4's length byte or lies in
        // [slotOffset(4), slotOffset(5)), so key 5's message must survive.
        const bool inKey4 = b == db::lengthOffset(4) || (b >= db::slotOffset(4) && b < db::slotOffset(5));
        if (!inKey4) {
            ASSERT_EQ(image.databaseImage[b], before.databaseImage[b]) << b;
        }
    }
}

TEST(MessageExit, NeverWritesPastTheSlot) {
    struct Row { std::string stored; std::size_t kept; };
    // The last key is used so that any overrun would reach the block's trailing bytes, which the
    // inner loop checks. 85 characters are cut to 80; 78 characters plus CR LF come to exactly 80
    // and fit; 79 plus CR LF would need 81, so the pair is dropped whole and 79 remain.
    const Row rows[] = {
        {std::string(80, 'x'), 80},
        {std::string(85, 'x'), 80},
        {std::string(79, 'x') + "\r\n", 79},        // a line break is not cut in two
        {std::string(78, 'x') + "\r\n", 80},
    };
    for (const auto& r : rows) {
        UnitImage image = startupImage();
        const UnitImage before = image;
        const int last = kKeyCount - 1;
        EXPECT_EQ(storeMessage(image, last, r.stored), r.kept);
        EXPECT_EQ(messageLengthByte(image, last), static_cast<int>(r.kept));
        EXPECT_EQ(slotBytes(image, last).substr(0, r.kept), r.stored.substr(0, r.kept));
        for (std::size_t b = db::slotOffset(last) + 80; b < kBlockSize; ++b)
            ASSERT_EQ(image.databaseImage[b], before.databaseImage[b]) << b;
    }
}

TEST(MessageText, LineBreakIsStoredAsCrLfAndCountsTwo) {
    // A lone LF becomes CR LF, and an existing CR LF is not doubled. messageLength counts the
    // stored form, so "ab\ncd" is 6. shownMessageText turns CR LF back into LF but keeps a lone
    // CR.
    EXPECT_EQ(storedMessageText("ab\ncd"), "ab\r\ncd");
    EXPECT_EQ(storedMessageText("ab\r\ncd"), "ab\r\ncd");
    EXPECT_EQ(storedMessageText("\n\n"), "\r\n\r\n");
    EXPECT_EQ(messageLength("ab\ncd"), 6u);
    EXPECT_EQ(messageLength(""), 0u);
    EXPECT_EQ(shownMessageText("ab\r\ncd\r\n"), "ab\ncd\n");
    EXPECT_EQ(shownMessageText("a\rb"), "a\rb");
}

TEST(CannedBox, UncheckingClearsSlotAndLengthCheckingKeepsThem) {
    UnitImage image = startupImage();
    // Checking the box when it is already checked keeps the text; unchecking sets canned to 0,
    // zeroes the length byte and clears all 80 slot bytes.
    applyCanned(image, 2, true);
    storeMessage(image, 2, "Room service");
    applyCanned(image, 2, true);
    EXPECT_EQ(image.keyTable[2].canned, 1);
    EXPECT_EQ(slotText(image, 2), "Room service");

    applyCanned(image, 2, false);
    EXPECT_EQ(image.keyTable[2].canned, 0);
    EXPECT_EQ(messageLengthByte(image, 2), 0);
    EXPECT_EQ(slotBytes(image, 2), std::string(80, '\0'));
}

TEST(TypeList, ChangingTheTypeClearsTheMessage) {
    UnitImage image = startupImage();
    storeMessage(image, 16, "ABC");
    // The stored type is the list position plus one (position 1 gives 2, position 0 gives 1), and
    // a type change clears the key's message and length.
    applyMessageType(image, 16, 1);
    EXPECT_EQ(image.keyTable[16].messageType, 2);
    EXPECT_EQ(messageLengthByte(image, 16), 0);
    EXPECT_EQ(slotBytes(image, 16), std::string(80, '\0'));
    applyMessageType(image, 16, 0);
    EXPECT_EQ(image.keyTable[16].messageType, 1);
}

TEST(KeyLists, OutOfRangePositionsChangeNothing) {
    UnitImage image = startupImage();
    storeMessage(image, 1, "keep");
    const UnitImage before = image;
    // Type position 2, function position 4 and baud position 3 lie past the list ends, and -1 lies
    // before them; each call must leave keyTable and the database byte for byte as they were.
    applyMessageType(image, 1, 2);
    applyMessageType(image, 1, -1);
    applyFunctionBits(image, 1, 4);
    applyBaud(image, 3);
    applyBaud(image, -1);
    EXPECT_EQ(std::memcmp(image.keyTable.data(), before.keyTable.data(), sizeof image.keyTable), 0);
    EXPECT_EQ(image.databaseImage, before.databaseImage);
}

TEST(KeyLists, FunctionBitsTakeThePosition) {
    UnitImage image = startupImage();
    // The function position is stored as it is, 3 giving 3, and key 8 keeps its 0.
    applyFunctionBits(image, 9, 3);
    EXPECT_EQ(image.keyTable[9].functionBits, 3);
    EXPECT_EQ(image.keyTable[8].functionBits, 0);
}

// Baud position 2 stores code 3 in every key's baudCode, overwriting even the stray 9 on key 5; a
// byte compare of the whole table shows nothing else changed.
TEST(BaudList, SetsAllNineteenKeysAndNothingElse) {
    UnitImage image = startupImage();
    image.keyTable[5].baudCode = 9;  // as a file might carry it
    auto expected = image.keyTable;
    for (auto& e : expected) e.baudCode = 3;
    applyBaud(image, 2);
    EXPECT_EQ(std::memcmp(image.keyTable.data(), expected.data(), sizeof expected), 0);
}

TEST(ConfigLists, PositionOfStoredCodeOrNone) {
    struct Row { ConfigList list; std::size_t offset; int value; bool twoBytes; int position; };
    // A stored code maps to its list position, or to -1 when no item has that code: KeyTimeout 200
    // gives position 1, while 7 gives -1. The repeat times are 16-bit words at 14 and 82, so those
    // rows set a word rather than a byte.
    const Row rows[] = {
        {ConfigList::KeyTimeout, 12, 200, false, 1},
        {ConfigList::KeyTimeout, 12, 7, false, -1},
        {ConfigList::FKeyTimeout, 84, 30, false, 6},
        {ConfigList::KeyRepeatTime, 14, 300, true, 5},
        {ConfigList::KeyRepeatTime, 14, 44, true, -1},
        {ConfigList::FKeyRepeatTime, 82, 120, true, 4},
        {ConfigList::Heartbeat, 77, 24, false, 7},
        {ConfigList::Heartbeat, 77, 5, false, -1},
        {ConfigList::LedMode, 85, 2, false, 2},
        {ConfigList::LedMode, 85, 3, false, -1},
        {ConfigList::ExpansionNo, 60, 3, false, 3},
    };
    for (const auto& r : rows) {
        UnitImage image = startupImage();
        if (r.twoBytes)
            image.setConfigWord16(r.offset, static_cast<std::uint16_t>(r.value));
        else
            image.setConfigByte(r.offset, static_cast<Byte>(r.value));
        EXPECT_EQ(configListPosition(image, r.list), r.position) << r.offset << " " << r.value;
    }
}

TEST(ConfigLists, ClickWritesTheCodeOfThePosition) {
    UnitImage image = startupImage();
    const auto before = image.workingConfig;
    applyConfigList(image, ConfigList::KeyRepeatTime, 5);   // 300 s
    applyConfigList(image, ConfigList::FKeyTimeout, 1);     // 1.5 min
    applyConfigList(image, ConfigList::Heartbeat, 6);       // 4 min
    applyConfigList(image, ConfigList::KeyTimeout, 7);      // no such item
    auto expected = before;
    // 300 is 0x012C, stored low byte first: 0x2C at 14, then 0x01 at 15.
    expected[14] = 0x2C;
    expected[15] = 0x01;
    // KeyTimeout position 7 matches no item, so byte 12 keeps its value, and only these four bytes
    // differ.
    expected[84] = 200;
    expected[77] = 16;
    EXPECT_EQ(image.workingConfig, expected);
    EXPECT_EQ(configListItems(ConfigList::FKeyRepeatTime).size(), 6u);
}

TEST(ConfigSwitches, CheckedStateFollowsTheStoredByte) {
    struct Row { ConfigSwitch sw; std::size_t offset; Byte value; bool checked; };
    // The checked rule differs by switch: the wave output is checked only for 0xAA, not for 0x01;
    // InvertPolarity for 1 but not 2; SendTwice for 2 but not 0; and TimeoutLedOff is unchecked at
    // 0xFF.
    const Row rows[] = {
        {ConfigSwitch::WaveOut128Hz, 78, 0xAA, true},
        {ConfigSwitch::WaveOut128Hz, 78, 0x01, false},
        {ConfigSwitch::InvertPolarity, 57, 1, true},
        {ConfigSwitch::InvertPolarity, 57, 2, false},
        {ConfigSwitch::CancelPanel, 86, 1, true},
        {ConfigSwitch::SendTwice, 88, 2, true},
        {ConfigSwitch::SendTwice, 88, 0, false},
        {ConfigSwitch::TimeoutLedOff, 76, 0xFF, false},
    };
    for (const auto& r : rows) {
        UnitImage image = startupImage();
        image.setConfigByte(r.offset, r.value);
        EXPECT_EQ(configSwitchChecked(image, r.sw), r.checked) << r.offset << " " << int(r.value);
    }
}

TEST(ConfigSwitches, ClickWritesOneOrZeroAndAAForTheWaveOutput) {
    struct Row { ConfigSwitch sw; std::size_t offset; Byte on; };
    const Row rows[] = {
        {ConfigSwitch::InvertPolarity, 57, 1}, {ConfigSwitch::BeepOff, 58, 1},
        {ConfigSwitch::LedMessageEnable, 59, 1}, {ConfigSwitch::TimeoutMessageEnable, 75, 1},
        {ConfigSwitch::TimeoutLedOff, 76, 1}, {ConfigSwitch::WaveOut128Hz, 78, 0xAA},
        {ConfigSwitch::CancelPanel, 86, 1}, {ConfigSwitch::SendTwice, 88, 1},
    };
    for (const auto& r : rows) {
        UnitImage image = startupImage();
        auto expected = image.workingConfig;
        // Checking writes 1, or 0xAA for the wave output, and unchecking writes 0; every other
        // byte must stay as it was.
        applyConfigSwitch(image, r.sw, true);
        expected[r.offset] = r.on;
        EXPECT_EQ(image.workingConfig, expected) << r.offset;
        applyConfigSwitch(image, r.sw, false);
        expected[r.offset] = 0;
        EXPECT_EQ(image.workingConfig, expected) << r.offset;
    }
}

TEST(HeadText, StoresTrimmedTextAndZeroKeepingTheRest) {
    UnitImage image = startupImage();
    std::memset(image.workingConfig.data() + 36, 'z', 20);
    const auto before = image.workingConfig;
    // The spaces around the text are trimmed. "Hello" and its zero take 6 of the 20 bytes at 36,
    // and the other 14 'z' bytes stay, since headText stops at the zero.
    applyHeadText(image, HeadText::Led, "  Hello  ");
    auto expected = before;
    std::memcpy(expected.data() + 36, "Hello", 6);  // with its zero byte
    EXPECT_EQ(image.workingConfig, expected);
    EXPECT_EQ(headText(image, HeadText::Led), "Hello");
}

TEST(HeadText, OverlongTextIsCutSoTheZeroStaysInsideTheField) {
    UnitImage image = startupImage();
    // With no zero in the 20-byte field, headText reads all 20 characters.
    std::memset(image.workingConfig.data() + 16, 'T', 20);  // a header with no zero byte
    EXPECT_EQ(headText(image, HeadText::Timeout), std::string(20, 'T'));
    const auto before = image.workingConfig;

    // Writing 24 characters keeps 19 and puts the zero at byte 35, the field's last byte, so
    // nothing spills into the LED header at 36.
    applyHeadText(image, HeadText::Timeout, headText(image, HeadText::Timeout) + "more");
    auto expected = before;
    expected[16 + 19] = 0;
    EXPECT_EQ(image.workingConfig, expected) << "the LED header behind it is untouched";
    EXPECT_EQ(headText(image, HeadText::Timeout), std::string(19, 'T'));
}

TEST(TextUpToZero, StopsAtTheFirstZeroOrTakesEverything) {
    const Byte withZero[] = {'a', 'b', 0, 'c'};
    const Byte noZero[] = {'a', 'b', 'c'};
    EXPECT_EQ(textUpToZero(withZero), "ab");
    EXPECT_EQ(textUpToZero(noZero), "abc");
    // An empty span gives an empty string.
    EXPECT_EQ(textUpToZero({}), "");
}

TEST(RestoreFactory, BringsBackTheSnapshotKeysAndMessagesButNotTheConfiguration) {
    UnitImage image = startupImage();
    // Key 0's capcode and message reach the database through storeKeysInDatabase; key 1 and
    // BeepOff are then edited without it. Restore must make databaseImage equal the snapshot,
    // reset every key's capcode to formatCapcode(1234560 + k), clear key 0's message length and
    // leave the edited configuration as it is.
    applyCapcodeExit(image, 0, "99");
    storeMessage(image, 0, "edited");
    image.storeKeysInDatabase();
    applyCapcodeExit(image, 1, "77");  // not yet stored in the database
    applyConfigSwitch(image, ConfigSwitch::BeepOff, true);
    const auto config = image.workingConfig;

    restoreFactoryDatabase(image);
    EXPECT_EQ(image.databaseImage, image.factorySnapshot);
    for (int k = 0; k < kKeyCount; ++k) EXPECT_EQ(keyCapcode(image, k), formatCapcode(1234560 + k));
    EXPECT_EQ(messageLengthByte(image, 0), 0);
    EXPECT_EQ(image.workingConfig, config);
}

} // namespace
} // namespace nv
