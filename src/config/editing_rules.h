#pragma once
// What the editing controls of the main window do to the UnitImage: which
// input they accept, how they check it and which bytes they write. The window
// only binds these functions to its widgets, so every rule can be exercised
// here without a window.
//
// Texts are single-byte characters (std::string holds the bytes as stored);
// the window converts to and from its own string type.

#include "config/editing_messages.h"
#include "config/unit_image.h"
#include "config/value_codes.h"

#include <span>
#include <string>
#include <string_view>

namespace nv {

inline constexpr char kBackspaceKey = '\b';
inline constexpr char kEnterKey = '\r';

inline constexpr std::size_t kCapcodeFieldMaxLength = 7;
inline constexpr std::size_t kHeadTextMaxLength = 19;
inline constexpr std::size_t kMessageMaxLength = db::kSlotSize;  // 80

// ---- Capcode fields -------------------------------------------------------

enum class CapcodeCheck {
    Empty,       // nothing to store; the field shows the stored capcode again
    NotDecimal,  // kNotDecimalMessage
    OutOfRange,  // kCapcodeRangeMessage
    Valid,       // digits holds the seven characters to store
};

struct CapcodeVerdict {
    CapcodeCheck check;
    std::string digits;  // "%07d" of the number when Valid, else empty

    // The plain message to show, or nullptr when there is none.
    const char* message() const;
};

// Checks the text of a capcode field as its exit rule does.
CapcodeVerdict checkCapcodeText(std::string_view text);

// The exit rule of a capcode field: fieldIndex is the key index 0..18,
// kLedCapcodeIndex or kTimeoutCapcodeIndex. Stores the digits when the text
// is valid and leaves the image untouched otherwise.
CapcodeVerdict applyCapcodeExit(UnitImage& image, int fieldIndex, std::string_view text);

// The seven stored characters of a capcode field, whatever bytes they are.
std::string capcodeText(const UnitImage& image, int fieldIndex);

// The guard of a capcode field: once its text is longer than seven
// characters every key press is turned into a Backspace.
bool capcodeTextTooLong(std::size_t length);

// ---- Per-key lists, canned box and message --------------------------------

// Type list click: messageType := position + 1 and the key's message is
// cleared (length 0, slot all zero). Positions outside the list do nothing.
void applyMessageType(UnitImage& image, int key, int position);

// Function-bit list click: functionBits := position.
void applyFunctionBits(UnitImage& image, int key, int position);

// Canned box click: canned := 1 or 0; unchecking clears the message.
void applyCanned(UnitImage& image, int key, bool checked);

// Baud list click: baudCode := position + 1 in all nineteen keys.
void applyBaud(UnitImage& image, int position);

// Whether a key press may enter a Numeric message (Backspace and Enter are
// kBackspaceKey and kEnterKey). Alpha messages take every key.
bool numericMessageAccepts(char key);

// Memo text as stored: every line break becomes CR LF, so it counts as two
// characters. Text already holding CR LF pairs is left as it is.
std::string storedMessageText(std::string_view shown);

// Stored message as the memo shows it: CR LF pairs become one line break.
std::string shownMessageText(std::string_view stored);

// The length the key's length field shows while the memo is being edited.
std::size_t messageLength(std::string_view shown);

// The memo exit rule: the message (with stored line breaks) goes to the start
// of the key's slot, the rest of the slot is zeroed and the length byte set.
// At most 80 bytes fit; anything beyond is dropped, and a CR LF pair that
// would be cut in two is dropped whole. Returns the number of bytes stored.
std::size_t storeMessage(UnitImage& image, int key, std::string_view stored);

// The key's message length byte and its slot up to the first zero byte.
int messageLengthByte(const UnitImage& image, int key);
std::string slotText(const UnitImage& image, int key);

// ---- Configuration page ---------------------------------------------------

enum class ConfigList { KeyTimeout, KeyRepeatTime, FKeyTimeout, FKeyRepeatTime, Heartbeat, LedMode, ExpansionNo };

// The ConfigBlock field the list edits.
const cfg::ConfigField& configListField(ConfigList list);

// The list's items, in order.
std::span<const CodeItem> configListItems(ConfigList list);

// The position that shows the stored code, or -1 when the code is not in the
// list's table.
int configListPosition(const UnitImage& image, ConfigList list);

// List click: the field receives the code at the position. Positions outside
// the list do nothing.
void applyConfigList(UnitImage& image, ConfigList list, int position);

enum class ConfigSwitch {
    InvertPolarity, BeepOff, LedMessageEnable, TimeoutMessageEnable,
    TimeoutLedOff, WaveOut128Hz, CancelPanel, SendTwice,
};

// The ConfigBlock field the switch's check box edits.
const cfg::ConfigField& configSwitchField(ConfigSwitch sw);

// Whether the switch's check box shows checked for the stored byte: 1 for
// most, 0xAA for the wave output, any non-zero value for send-twice.
bool configSwitchChecked(const UnitImage& image, ConfigSwitch sw);

// Check box click: 1 or 0 (0xAA or 0x00 for the wave output).
void applyConfigSwitch(UnitImage& image, ConfigSwitch sw, bool checked);

enum class HeadText { Timeout, Led };

// The head text as the field shows it: up to the first zero byte, all 20
// bytes when there is none.
std::string headText(const UnitImage& image, HeadText which);

// Head text exit rule: the trimmed text and one zero byte go to the start of
// the 20-byte field; the bytes behind them keep their content. A text longer
// than 19 characters is cut to 19 so the zero byte still fits the field.
void applyHeadText(UnitImage& image, HeadText which, std::string_view text);

// Whether a key press may enter the frequency field (Enter is handled by the
// window before it asks).
bool frequencyFieldAccepts(char key);

// ---- Helpers --------------------------------------------------------------

// The bytes up to the first zero byte, all of them when there is none.
std::string textUpToZero(std::span<const Byte> bytes);

// Restore all factory settings, the database part: the snapshot taken at
// start-up goes back into databaseImage and the key records are reloaded.
void restoreFactoryDatabase(UnitImage& image);

} // namespace nv
