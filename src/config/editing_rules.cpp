/*
 * Applies the main window's editing rules to a UnitImage: capcode fields write seven digits into a
 * key's entry or the ConfigBlock, per-key clicks set keyTable bytes, messages go into the key's
 * slot and length byte of databaseImage, and configuration lists, switches and head texts write
 * workingConfig at their cfg table row's offset. Every function taking a key checks it first and
 * does nothing, or returns empty or zero, for one outside the table.
 */
#include "config/editing_rules.h"

#include "common/str_to_int.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>

namespace nv {

namespace {

bool isKey(int key) { return key >= 0 && key < kKeyCount; }

// at() throws on a bad index; callers pass only keys that isKey accepted.
KeyEntry& entry(UnitImage& image, int key) { return image.keyTable.at(static_cast<std::size_t>(key)); }
const KeyEntry& entry(const UnitImage& image, int key) { return image.keyTable.at(static_cast<std::size_t>(key)); }

// Where a capcode field keeps its seven characters, or nullptr for an index
// that names no capcode field.
template <typename Image>
auto* capcodeBytes(Image& image, int fieldIndex) {
    using Char = std::conditional_t<std::is_const_v<Image>, const char, char>;
    // Char keeps the image's constness, so one template serves reading and writing; key indexes
    // are tried first, and both configuration capcodes point into workingConfig.
    if (isKey(fieldIndex)) return static_cast<Char*>(entry(image, fieldIndex).capcode);
    if (fieldIndex == kLedCapcodeIndex)
        return reinterpret_cast<Char*>(image.workingConfig.data() + cfg::kLedCapcode);
    if (fieldIndex == kTimeoutCapcodeIndex)
        return reinterpret_cast<Char*>(image.workingConfig.data() + cfg::kTimeoutCapcode);
    return static_cast<Char*>(nullptr);
}

std::size_t headOffset(HeadText which) {
    return which == HeadText::Timeout ? cfg::kTimeoutHeader : cfg::kLedHeader;
}

} // namespace

const char* CapcodeVerdict::message() const {
    switch (check) {
    case CapcodeCheck::NotDecimal: return kNotDecimalMessage;
    case CapcodeCheck::OutOfRange: return kCapcodeRangeMessage;
    case CapcodeCheck::Empty:
    case CapcodeCheck::Valid: break;
    }
    return nullptr;
}

// Any text tryStrToInt takes is allowed, so "$4D2" is checked as 1234; a negative result,
// "$FFFFFFFF" included, counts as not decimal rather than out of range.
CapcodeVerdict checkCapcodeText(std::string_view text) {
    if (text.empty()) return {CapcodeCheck::Empty, {}};
    const std::optional<std::int32_t> number = tryStrToInt(text);
    if (!number || *number < 0) return {CapcodeCheck::NotDecimal, {}};
    if (*number < kMinCapcode || *number > kMaxCapcode) return {CapcodeCheck::OutOfRange, {}};
    // The stored form comes from the trimmed text, which converts to the
    // same number: the conversion already refuses trailing blanks.
    const std::optional<std::int32_t> again = tryStrToInt(trimmed(text));
    return {CapcodeCheck::Valid, formatCapcode(again.value_or(*number))};
}

// The verdict is returned even when the index names no field, so the caller still shows its
// message while nothing is written.
CapcodeVerdict applyCapcodeExit(UnitImage& image, int fieldIndex, std::string_view text) {
    CapcodeVerdict verdict = checkCapcodeText(text);
    char* target = capcodeBytes(image, fieldIndex);
    if (verdict.check == CapcodeCheck::Valid && target != nullptr)
        std::memcpy(target, verdict.digits.data(), kCapcodeDigits);
    return verdict;
}

// All seven bytes are copied, zeros included; an index naming no field gives an empty string.
std::string capcodeText(const UnitImage& image, int fieldIndex) {
    const char* bytes = capcodeBytes(image, fieldIndex);
    return bytes == nullptr ? std::string() : std::string(bytes, kCapcodeDigits);
}

bool capcodeTextTooLong(std::size_t length) { return length > kCapcodeFieldMaxLength; }

// A negative code marks a position outside the list, and then neither the type nor the message
// changes; otherwise the message is cleared through storeMessage with an empty text.
void applyMessageType(UnitImage& image, int key, int position) {
    if (!isKey(key) || codeAtPosition(kMessageTypes, position) < 0) return;
    entry(image, key).messageType = static_cast<Byte>(codeAtPosition(kMessageTypes, position));
    storeMessage(image, key, {});
}

void applyFunctionBits(UnitImage& image, int key, int position) {
    if (!isKey(key) || codeAtPosition(kFunctionBits, position) < 0) return;
    entry(image, key).functionBits = static_cast<Byte>(codeAtPosition(kFunctionBits, position));
}

// Checking keeps the message; only unchecking clears it.
void applyCanned(UnitImage& image, int key, bool checked) {
    if (!isKey(key)) return;
    entry(image, key).canned = checked ? 1 : 0;
    if (!checked) storeMessage(image, key, {});
}

// The position is checked once, before the loop, so a bad one changes no key at all.
void applyBaud(UnitImage& image, int position) {
    const int code = codeAtPosition(kBaudCodes, position);
    if (code < 0) return;
    for (KeyEntry& e : image.keyTable) e.baudCode = static_cast<Byte>(code);
}

// 'A' is refused while 'B' to 'F' pass in either case; every other key, control characters
// included, is refused apart from Backspace and Enter.
bool numericMessageAccepts(char key) {
    if (key >= '0' && key <= '9') return true;
    if ((key >= 'B' && key <= 'F') || (key >= 'b' && key <= 'f')) return true;
    switch (key) {
    case kBackspaceKey:
    case kEnterKey:
    case ' ':
    case '[':
    case ']':
    case '-':
    case 'U':
    case 'u': return true;
    default: return false;
    }
}

// An LF gets a CR only when none precedes it: a, LF, b becomes a, CR, LF, b (four bytes), while an
// existing CR LF pair or a lone CR stays as it is.
std::string storedMessageText(std::string_view shown) {
    std::string out;
    out.reserve(shown.size() + 8);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == '\n' && (i == 0 || shown[i - 1] != '\r')) out += '\r';
        out += shown[i];
    }
    return out;
}

// Only a CR directly followed by LF is dropped, so a trailing or lone CR stays.
std::string shownMessageText(std::string_view stored) {
    std::string out;
    out.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n') continue;
        out += stored[i];
    }
    return out;
}

// Each line break counts as two: "ab", a break, "cd" gives 6.
std::size_t messageLength(std::string_view shown) { return storedMessageText(shown).size(); }

// Example of the cut: 81 bytes with CR at 79 and LF at 80 store 79. stored[n] is read only while n
// is below the size, and the length, at most 80, fits its byte.
std::size_t storeMessage(UnitImage& image, int key, std::string_view stored) {
    if (!isKey(key)) return 0;
    std::size_t n = std::min(stored.size(), kMessageMaxLength);
    if (n < stored.size() && n > 0 && stored[n - 1] == '\r' && stored[n] == '\n') --n;
    Byte* slot = image.databaseImage.data() + db::slotOffset(key);
    std::copy_n(stored.begin(), n, slot);
    std::fill(slot + n, slot + db::kSlotSize, Byte{0});
    image.databaseImage[db::lengthOffset(key)] = static_cast<Byte>(n);
    return n;
}

int messageLengthByte(const UnitImage& image, int key) {
    return isKey(key) ? image.databaseImage[db::lengthOffset(key)] : 0;
}

std::string slotText(const UnitImage& image, int key) {
    if (!isKey(key)) return {};
    return textUpToZero(std::span<const Byte>(image.databaseImage).subspan(db::slotOffset(key), db::kSlotSize));
}

// cfg::field is consteval, so each name is checked at build time; a value outside the enum falls
// through to the key-timeout row.
const cfg::ConfigField& configListField(ConfigList list) {
    switch (list) {
    case ConfigList::KeyTimeout: return cfg::field("keyTimeout");
    case ConfigList::KeyRepeatTime: return cfg::field("keyRepeatSeconds");
    case ConfigList::FKeyTimeout: return cfg::field("fKeyTimeout");
    case ConfigList::FKeyRepeatTime: return cfg::field("fKeyRepeatSeconds");
    case ConfigList::Heartbeat: return cfg::field("heartbeat");
    case ConfigList::LedMode: return cfg::field("ledMode");
    case ConfigList::ExpansionNo: return cfg::field("expansionNo");
    }
    return cfg::field("keyTimeout");
}

const cfg::ConfigField& configSwitchField(ConfigSwitch sw) {
    switch (sw) {
    case ConfigSwitch::InvertPolarity: return cfg::field("invertPolarity");
    case ConfigSwitch::BeepOff: return cfg::field("beepOff");
    case ConfigSwitch::LedMessageEnable: return cfg::field("ledMessageEnable");
    case ConfigSwitch::TimeoutMessageEnable: return cfg::field("timeoutMessageEnable");
    case ConfigSwitch::TimeoutLedOff: return cfg::field("timeoutLedOff");
    case ConfigSwitch::WaveOut128Hz: return cfg::field("waveOut128Hz");
    case ConfigSwitch::CancelPanel: return cfg::field("cancelPanel");
    case ConfigSwitch::SendTwice: return cfg::field("sendTwice");
    }
    return cfg::field("invertPolarity");
}

std::span<const CodeItem> configListItems(ConfigList list) { return configListField(list).codes; }

// The two-byte repeat-seconds fields are read as a word, the rest as one byte, matching the width
// applyConfigList writes.
int configListPosition(const UnitImage& image, ConfigList list) {
    const cfg::ConfigField& f = configListField(list);
    const int code = f.size == 2 ? image.configWord16(f.offset) : image.configByte(f.offset);
    return positionOfCode(f.codes, code);
}

void applyConfigList(UnitImage& image, ConfigList list, int position) {
    const cfg::ConfigField& f = configListField(list);
    const int code = codeAtPosition(f.codes, position);
    if (code < 0) return;
    if (f.size == 2)
        image.setConfigWord16(f.offset, static_cast<std::uint16_t>(code));
    else
        image.setConfigByte(f.offset, static_cast<Byte>(code));
}

// Other switches must match their on byte exactly: a wave-output byte of 1 shows unchecked, since
// that field's on byte is 0xAA.
bool configSwitchChecked(const UnitImage& image, ConfigSwitch sw) {
    const cfg::ConfigField& f = configSwitchField(sw);
    const Byte value = image.configByte(f.offset);
    // Send-twice counts any non-zero byte as on.
    if (sw == ConfigSwitch::SendTwice) return value != 0;
    return value == f.on;
}

// Unchecking always writes 0, also for send-twice, whose check accepts any non-zero byte.
void applyConfigSwitch(UnitImage& image, ConfigSwitch sw, bool checked) {
    const cfg::ConfigField& f = configSwitchField(sw);
    image.setConfigByte(f.offset, checked ? f.on : Byte{0});
}

std::string headText(const UnitImage& image, HeadText which) {
    return textUpToZero(std::span<const Byte>(image.workingConfig).subspan(headOffset(which), cfg::kHeaderSize));
}

// Old bytes behind the zero stay: writing "Hi" over "Paging Guest:" leaves "ing Guest:" after it,
// which headText never shows.
void applyHeadText(UnitImage& image, HeadText which, std::string_view text) {
    std::string value = trimmed(text);
    if (value.size() > kHeadTextMaxLength) value.resize(kHeadTextMaxLength);
    Byte* field = image.workingConfig.data() + headOffset(which);
    std::memcpy(field, value.data(), value.size());
    field[value.size()] = 0;
}

bool frequencyFieldAccepts(char key) { return key == kBackspaceKey || (key >= '0' && key <= '9'); }

std::string textUpToZero(std::span<const Byte> bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), Byte{0});
    return std::string(bytes.begin(), end);
}

// The reload follows the copy so it reads the restored bytes.
void restoreFactoryDatabase(UnitImage& image) {
    image.databaseImage = image.factorySnapshot;
    image.loadKeysFromDatabase();
}

} // namespace nv
