/*
 * Lists every field of a unit image under the label the window shows, with its text, its JSON
 * value and the database or configuration bytes it occupies: the keys' fields, the configuration
 * lists, switches, texts, firmware and model, then the synthesizer's frequency, register words and
 * register fields. The list's length, order and byte ranges depend only on the field tables, not
 * on the image's values. That lets findUncoveredBytes() map coverage once from a default image,
 * and lets comparisons pair two images' lists by index. imageByte() reads a byte of either area
 * for those comparisons.
 */
#include "report/named_fields.h"

#include "config/unit_text.h"

#include "report/key_row.h"
#include "config/editing_rules.h"
#include "link/connection.h"
#include "config/value_codes.h"
#include "synth/frequency.h"
#include "synth/pll_register_set.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <span>

namespace nv {

namespace {

// The configuration page's lists and switches under the labels of their
// controls; where they lie and what they hold comes from the ConfigBlock table.
struct ListName {
    ConfigList list;
    const char* name;
};
// The order here is the order in which the configuration lists appear in every listing and diff.
constexpr ListName kListNames[] = {
    {ConfigList::KeyTimeout, "Key 1~16 timeout"},
    {ConfigList::KeyRepeatTime, "Key 1~16 repeat time"},
    {ConfigList::FKeyTimeout, "F1~F3 timeout"},
    {ConfigList::FKeyRepeatTime, "F1~F3 repeat time"},
    {ConfigList::Heartbeat, "Heartbeat"},
    {ConfigList::LedMode, "LED mode"},
    {ConfigList::ExpansionNo, "Expansion No"},
};

struct SwitchName {
    ConfigSwitch sw;
    const char* name;
};
constexpr SwitchName kSwitchNames[] = {
    {ConfigSwitch::InvertPolarity, "Invert Polarity"},
    {ConfigSwitch::BeepOff, "Beep OFF"},
    {ConfigSwitch::LedMessageEnable, "LED Msg. Enable"},
    {ConfigSwitch::TimeoutMessageEnable, "Timeout Msg. Enable"},
    {ConfigSwitch::TimeoutLedOff, "Timeout LED OFF"},
    {ConfigSwitch::WaveOut128Hz, "128Hz Wave Out"},
    {ConfigSwitch::CancelPanel, "Cancel Panel"},
    {ConfigSwitch::SendTwice, "Send Twice Enable"},
};

// Two upper-case hex digits after 0x, so 10 gives "0x0A".
std::string hexByte(Byte b) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

// "1.05", or "none" for a version the unit never had (all 0xFF or all 0).
std::string firmwareText(Byte major, Byte minor) {
    // An empty caption marks a version the unit never had; the raw bytes are then shown, as in
    // "none (0xFF 0xFF)".
    const std::string caption = firmwareCaption(major, minor);
    return caption.empty() ? "none (" + hexByte(major) + " " + hexByte(minor) + ")" : caption;
}

std::string hexWord(std::uint32_t w) {
    char text[16];
    // At least six hex digits, more if the word needs them, so 0x1234 gives "0x001234".
    std::snprintf(text, sizeof text, "0x%06X", w);
    return text;
}

// Text that stays on one line and shows where it starts and ends.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Newline, carriage return, quote and backslash get backslash escapes. Bytes from 0x80 up,
        // except 0x81, 0x8D, 0x8F, 0x90 and 0x9D, are converted one at a time as unit text. Those
        // five, other control bytes and 0x7F become \xHH, so a tab shows as \x09.
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '"' || c == '\\') { out += '\\'; out += c; }
        else if (u >= 0x80 && u != 0x81 && u != 0x8D && u != 0x8F && u != 0x90 && u != 0x9D)
            out += utf8FromUnitText(std::string_view(&c, 1));  // the code page's character, as UTF-8
        else if (u < 0x20 || u >= 0x7F) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", u);
            out += esc;
        } else out += c;
    }
    return out + "\"";
}

// "0  1" shown as "0 1": the list's own text, its padding dropped.
std::string squeezed(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
    return out;
}

std::string capcodeValue(const std::string& digits) {
    // A capcode of digits only is shown bare, and so is an empty one, since all_of holds on no
    // characters; any other is quoted so its spaces or odd bytes show.
    const bool plain = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    return plain ? digits : quoted(digits);
}

ByteRange dbRange(std::size_t offset, std::size_t size) { return {Area::Database, offset, size}; }
ByteRange cfgRange(std::size_t offset, std::size_t size) { return {Area::Config, offset, size}; }
ByteRange cfgRange(const cfg::ConfigField& f) { return cfgRange(f.offset, f.size); }

using Json = nlohmann::ordered_json;

Json listData(std::span<const CodeItem> table, int code) {
    // The list's own text, as the window shows it.
    return {{"code", code}, {"text", codeText(table, code)}};
}

// Stored text goes into JSON as UTF-8 through utf8FromUnitText().
Json textData(const std::string& unitText) { return utf8FromUnitText(unitText); }

// "key7", "f1": a key's name as an identifier.
std::string keyId(int key) {
    // Indices below 16 are numbered keys, so 0 gives "key1"; 16 and up are function keys, so 16
    // gives "f1" and 18 gives "f3".
    return key < 16 ? "key" + std::to_string(key + 1) : "f" + std::to_string(key - 15);
}

// The line rate a baud code stands for, as a number for scripts.
Json bitsPerSecond(int baudCode) {
    const std::string text = codeText(kBaudCodes, baudCode);
    // The rate is parsed from the list item's text, so a baud code with no item gives JSON null
    // rather than a number.
    if (text.rfind("code ", 0) == 0) return nullptr;
    return std::stoi(text);
}

void addKeyFields(const UnitImage& image, std::vector<NamedField>& out) {
    for (int key = 0; key < kKeyCount; ++key) {
        const KeyRow row = keyRow(image, key);
        const std::string name = keyName(key);
        const std::string id = keyId(key) + ".";
        // at is the key's entry in the key table: the capcode digits from its start, then type at
        // +7, baud at +8, function bits at +9 and canned at +10.
        const std::size_t at = db::kKeyTable + kKeyEntrySize * static_cast<std::size_t>(key);
        // Every key field is tagged with its key index, which field_diff uses to split the key's
        // name off the field's.
        const auto add = [&](NamedField field) {
            field.key = key;
            out.push_back(std::move(field));
        };
        Json baud = listData(kBaudCodes, row.baudCode);
        // The baud's JSON adds bps next to the code and text.
        baud["bps"] = bitsPerSecond(row.baudCode);
        add({FieldGroup::Key, id + "capcode", name + " capcode", capcodeValue(row.capcode),
                       textData(row.capcode), {dbRange(at, kCapcodeDigits)}});
        add({FieldGroup::Key, id + "type", name + " type", codeText(kMessageTypes, row.typeCode),
                       listData(kMessageTypes, row.typeCode), {dbRange(at + 7, 1)}});
        add({FieldGroup::Key, id + "baud", name + " baud", codeText(kBaudCodes, row.baudCode), baud,
                       {dbRange(at + 8, 1)}});
        add({FieldGroup::Key, id + "function_bits", name + " function bits",
                       squeezed(codeText(kFunctionBits, row.functionBits)), listData(kFunctionBits, row.functionBits),
                       {dbRange(at + 9, 1)}});
        // Canned shows as yes or no for 1 and 0, and any other stored value as "code N", while its
        // JSON is true only for 1.
        const std::string canned = row.canned == 1 ? "yes" : row.canned == 0 ? "no" : "code " + std::to_string(row.canned);
        add({FieldGroup::Key, id + "canned", name + " canned", canned, row.canned == 1,
                       {dbRange(at + 10, 1)}});
        // The length byte and the message slot lie outside the key entry, at the offsets
        // db::lengthOffset() and db::slotOffset() give for the key.
        add({FieldGroup::Key, id + "message_length", name + " message length",
                       std::to_string(row.messageLength), row.messageLength, {dbRange(db::lengthOffset(key), 1)}});
        add({FieldGroup::Key, id + "message", name + " message", quoted(row.message), textData(row.message),
                       {dbRange(db::slotOffset(key), db::kSlotSize)}});
    }
}

void addConfigFields(const UnitImage& image, std::vector<NamedField>& out) {
    for (const ListName& l : kListNames) {
        const cfg::ConfigField& f = configListField(l.list);
        // A two-byte list field is read as a 16-bit word, any other as a single byte.
        const int code = f.size == 2 ? image.configWord16(f.offset) : image.configByte(f.offset);
        out.push_back({FieldGroup::Config, "config." + std::string(f.name), l.name, codeText(f.codes, code),
                       listData(f.codes, code), {cfgRange(f)}});
    }
    for (const SwitchName& s : kSwitchNames) {
        const cfg::ConfigField& f = configSwitchField(s.sw);
        const Byte stored = image.configByte(f.offset);
        // The shown on or off follows configSwitchChecked(), so a stored 0x05 that is neither 0
        // nor the field's on value reads as "on (0x05)" or "off (0x05)".
        const bool checked = configSwitchChecked(image, s.sw);
        std::string value = checked ? "on" : "off";
        // A byte the check box shows but does not hold as such is shown too.
        if (stored != 0 && stored != f.on) value += " (" + hexByte(stored) + ")";
        out.push_back({FieldGroup::Config, "config." + std::string(f.name), s.name, value, checked, {cfgRange(f)}});
    }
    // Capcodes and head texts keep their stored text in JSON and show it through capcodeValue() or
    // quoted().
    const auto addText = [&](const cfg::ConfigField& f, const char* name, const std::string& text, std::string value) {
        out.push_back({FieldGroup::Config, "config." + std::string(f.name), name, std::move(value), textData(text),
                       {cfgRange(f)}});
    };
    // The LED and timeout capcodes are read through capcodeText() with their own indices, the same
    // accessor a key's capcode uses.
    const std::string ledCapcode = capcodeText(image, kLedCapcodeIndex);
    const std::string timeoutCapcode = capcodeText(image, kTimeoutCapcodeIndex);
    const std::string ledHead = headText(image, HeadText::Led);
    const std::string timeoutHead = headText(image, HeadText::Timeout);
    addText(cfg::field("ledCapcode"), "LED Sign Capcode", ledCapcode, capcodeValue(ledCapcode));
    addText(cfg::field("timeoutCapcode"), "Timeout Capcode", timeoutCapcode, capcodeValue(timeoutCapcode));
    addText(cfg::field("ledHeader"), "Head of LED Sign Message", ledHead, quoted(ledHead));
    addText(cfg::field("timeoutHeader"), "Head of Timeout Message", timeoutHead, quoted(timeoutHead));
    const Byte major = image.configByte(cfg::kFirmwareMajor);
    const Byte minor = image.configByte(cfg::kFirmwareMinor);
    const std::string caption = firmwareCaption(major, minor);
    // The firmware version spans the two bytes from kFirmwareMajor, and its JSON is null whenever
    // the caption is empty.
    out.push_back({FieldGroup::Config, "config.firmware", "Firmware version", firmwareText(major, minor),
                   caption.empty() ? Json(nullptr) : Json(caption), {cfgRange(cfg::kFirmwareMajor, 2)}});
    const Byte model = image.configByte(cfg::kDiziModel);
    // The model is its raw byte, a number both in the text and in the JSON.
    out.push_back({FieldGroup::Config, "config.diziModel", "diziModel", std::to_string(model), model,
                   {cfgRange(cfg::field("diziModel"))}});
}

void addSynthFields(const UnitImage& image, std::vector<NamedField>& out) {
    // The register set works on an image of its own: unpacking only reads it.
    UnitImage copy = image;
    PllRegisterSet registers(copy);
    registers.unpack();
    // The prescaler is set from its RF field after unpacking and before the frequency is worked
    // out from the fields.
    registers.setPrescalerFromRfP();
    const std::optional<std::int64_t> hz = frequencyFromFields(registers);
    // An unknown frequency shows kUnknownFrequencyText and is null in JSON; with no byte range it
    // marks no bytes as covered.
    out.push_back({FieldGroup::Synth, "synth.frequency_hz", "Frequency",
                   hz ? std::to_string(*hz) : std::string(kUnknownFrequencyText), hz ? Json(*hz) : Json(nullptr), {}});
    // Bits 23..0 of each word are its fields; a word is shown, not compared,
    // and its unused top byte is left to the bytes no field covers.
    for (std::size_t w = 0; w < kPllWordCount; ++w) {
        const std::string word = "R" + std::to_string(w);
        out.push_back({FieldGroup::Synth, "synth." + word, word, hexWord(registers.word(w)), registers.word(w), {}, false});
    }
    for (std::size_t i = 0; i < kPllFieldCount; ++i) {
        const PllField& f = kPllFields[i];
        // sameName counts the fields with this name across all words, so a name found in two words
        // is told apart by its word, such as "R2 <name>" with id "R2.<name>".
        const auto sameName = std::count_if(kPllFields.begin(), kPllFields.end(),
                                            [&](const PllField& g) { return g.name == f.name; });
        // Four names occur in two words; those carry their word.
        const std::string word = "R" + std::to_string(f.word);
        const std::string name = sameName > 1 ? word + " " + std::string(f.name) : std::string(f.name);
        const std::string id = sameName > 1 ? word + "." + std::string(f.name) : std::string(f.name);
        // Word w starts at kPllWords plus 4 times w, so word 2 starts 8 bytes in, and every field
        // of one word claims the same three bytes.
        const std::size_t at = cfg::kPllWords + 4 * static_cast<std::size_t>(f.word);
        out.push_back({FieldGroup::Synth, "synth." + id, name, std::to_string(registers.fieldAt(i)),
                       registers.fieldAt(i), {cfgRange(at, 3)}});
    }
}

} // namespace

std::vector<NamedField> namedFields(const UnitImage& image) {
    std::vector<NamedField> out;
    // Keys first, then configuration, then synthesizer: the order every comparison and listing
    // keeps.
    addKeyFields(image, out);
    addConfigFields(image, out);
    addSynthFields(image, out);
    return out;
}

namespace {

std::vector<UncoveredByte> findUncoveredBytes() {
    std::array<bool, kBlockSize> database{};
    std::array<bool, kConfigSettingsSize> config{};
    // A default image is enough because the ranges do not depend on values; each range marks its
    // bytes in its own area's flag array.
    for (const NamedField& f : namedFields(UnitImage())) {
        for (const ByteRange& r : f.bytes) {
            const std::span<bool> covered = r.area == Area::Database ? std::span<bool>(database) : std::span<bool>(config);
            // Each range has to lie inside kBlockSize for the database or kConfigSettingsSize for
            // configuration, the sizes of the flag arrays.
            std::fill_n(covered.begin() + static_cast<std::ptrdiff_t>(r.offset), r.size, true);
        }
    }
    std::vector<UncoveredByte> out;
    // Unmarked bytes are listed database first, then configuration, each by rising offset.
    for (std::size_t i = 0; i < database.size(); ++i)
        if (!database[i]) out.push_back({Area::Database, i});
    for (std::size_t i = 0; i < config.size(); ++i)
        if (!config[i]) out.push_back({Area::Config, i});
    return out;
}

} // namespace

std::vector<UncoveredByte> uncoveredBytes() {
    // Where the fields lie does not depend on their values.
    static const std::vector<UncoveredByte> bytes = findUncoveredBytes();
    return bytes;
}

Byte imageByte(const UnitImage& image, Area area, std::size_t offset) {
    // Configuration bytes are read from workingConfig, not from configImage.
    return area == Area::Database ? image.databaseImage.at(offset) : image.workingConfig.at(offset);
}

} // namespace nv
