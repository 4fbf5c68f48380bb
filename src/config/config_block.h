#pragma once
// Bytes 0..203 of the ConfigBlock as one table: where each field lies, its
// name, what it holds at start-up and, for a field that a list or a check box
// edits, the list's codes or the box's checked byte. The start-up image, the
// offsets the rest of the tool uses, the editing rules' lists and switches
// and the command-line tool's named fields all come from this table, and the
// build checks that its rows cover the bytes exactly once.

#include "config/value_codes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

namespace nv {

using Byte = std::uint8_t;

inline constexpr std::size_t kConfigSettingsSize = 204;
inline constexpr std::size_t kCapcodeDigits = 7;

// Field indexes of the two configuration capcodes; the key capcodes use the
// key index 0..18. The default capcode of a field is 1234560 + its index.
inline constexpr int kLedCapcodeIndex = 50;
inline constexpr int kTimeoutCapcodeIndex = 51;
inline constexpr int kDefaultCapcodeBase = 1234560;

namespace cfg {

inline constexpr std::size_t kPllWordCount = 8;

// The register words R0..R7 the image starts with.
inline constexpr std::array<std::uint32_t, kPllWordCount> kDefaultPllWords{
    0x06D220, 0x019483, 0x83C285, 0x190C87, 0x21C719, 0x00000B, 0x6C004D, 0x00098F};

// The leading bytes of a field at start-up; every byte behind them is zero.
// The longest field with a non-zero start is pllWords.
inline constexpr std::size_t kMaxStartupBytes = 32;
using StartupBytes = std::array<Byte, kMaxStartupBytes>;

constexpr StartupBytes bytes(std::initializer_list<Byte> values) {
    StartupBytes out{};
    std::size_t i = 0;
    for (const Byte b : values) out.at(i++) = b;
    return out;
}

// A number, least significant byte first.
constexpr StartupBytes number(std::uint32_t value) {
    StartupBytes out{};
    for (std::size_t i = 0; i < 4; ++i) out.at(i) = static_cast<Byte>(value >> (8 * i));
    return out;
}

constexpr StartupBytes text(std::string_view characters) {
    StartupBytes out{};
    for (std::size_t i = 0; i < characters.size(); ++i) out.at(i) = static_cast<Byte>(characters[i]);
    return out;
}

// The seven characters "%07d" of a capcode number.
constexpr StartupBytes capcodeDigits(int capcode) {
    StartupBytes out{};
    for (std::size_t i = kCapcodeDigits; i-- > 0; capcode /= 10) out.at(i) = static_cast<Byte>('0' + capcode % 10);
    return out;
}

constexpr StartupBytes words(const std::array<std::uint32_t, kPllWordCount>& values) {
    StartupBytes out{};
    for (std::size_t w = 0; w < kPllWordCount; ++w)
        for (std::size_t b = 0; b < 4; ++b) out.at(4 * w + b) = static_cast<Byte>(values[w] >> (8 * b));
    return out;
}

inline constexpr std::string_view kReserved = "reserved";

struct ConfigField {
    std::size_t offset;
    std::size_t size;
    std::string_view name;                  // kReserved for bytes nothing edits
    StartupBytes startup{};
    std::span<const CodeItem> codes = {};   // the items of the list that edits the field
    Byte on = 0;                            // what a checked box stores; 0 when no box edits it
};

// In offset order. Multi-byte numbers are little-endian; texts are followed
// by zero bytes up to the field's size.
inline constexpr ConfigField kConfigFields[] = {
    {.offset = 0, .size = 4, .name = "delays", .startup = bytes({10, 16, 10, 20})},
    {.offset = 4, .size = 8, .name = kReserved, .startup = bytes({0x01, 0x08, 0x05, 0x00, 0x10, 0x38, 0x02, 0x00})},
    {.offset = 12, .size = 1, .name = "keyTimeout", .startup = number(5), .codes = kTimeoutCodes},
    {.offset = 13, .size = 1, .name = kReserved, .startup = number(3)},
    {.offset = 14, .size = 2, .name = "keyRepeatSeconds", .startup = number(30), .codes = kRepeatSeconds},
    {.offset = 16, .size = 20, .name = "timeoutHeader", .startup = text("Timeout Guest:")},
    {.offset = 36, .size = 20, .name = "ledHeader", .startup = text("Paging Guest:")},
    {.offset = 56, .size = 1, .name = kReserved, .startup = number(200)},
    {.offset = 57, .size = 1, .name = "invertPolarity", .startup = number(1), .on = 1},
    {.offset = 58, .size = 1, .name = "beepOff", .on = 1},
    {.offset = 59, .size = 1, .name = "ledMessageEnable", .on = 1},
    {.offset = 60, .size = 1, .name = "expansionNo", .codes = kExpansionNumbers},
    {.offset = 61, .size = 7, .name = "ledCapcode", .startup = capcodeDigits(kDefaultCapcodeBase + kLedCapcodeIndex)},
    {.offset = 68, .size = 7, .name = "timeoutCapcode",
     .startup = capcodeDigits(kDefaultCapcodeBase + kTimeoutCapcodeIndex)},
    {.offset = 75, .size = 1, .name = "timeoutMessageEnable", .on = 1},
    {.offset = 76, .size = 1, .name = "timeoutLedOff", .on = 1},
    {.offset = 77, .size = 1, .name = "heartbeat", .codes = kHeartbeatCodes},
    {.offset = 78, .size = 1, .name = "waveOut128Hz", .on = 0xAA},
    {.offset = 79, .size = 1, .name = "firmwareMajor", .startup = number(0xFF)},
    {.offset = 80, .size = 1, .name = "firmwareMinor", .startup = number(0xFF)},
    {.offset = 81, .size = 1, .name = kReserved, .startup = number(4)},
    {.offset = 82, .size = 2, .name = "fKeyRepeatSeconds", .codes = kRepeatSeconds},
    {.offset = 84, .size = 1, .name = "fKeyTimeout", .codes = kTimeoutCodes},
    {.offset = 85, .size = 1, .name = "ledMode", .startup = number(2), .codes = kLedModes},
    {.offset = 86, .size = 1, .name = "cancelPanel", .on = 1},
    {.offset = 87, .size = 1, .name = kReserved},
    {.offset = 88, .size = 1, .name = "sendTwice", .startup = number(1), .on = 1},
    {.offset = 89, .size = 11, .name = kReserved},
    {.offset = 100, .size = 1, .name = "diziModel", .startup = number(1)},
    {.offset = 101, .size = 3, .name = kReserved},
    {.offset = 104, .size = 4 * kPllWordCount, .name = "pllWords", .startup = words(kDefaultPllWords)},
    {.offset = 136, .size = 1, .name = kReserved, .startup = number(0xFF)},
    {.offset = 137, .size = 67, .name = kReserved},
};

// Whether the rows follow each other from byte 0 to byte end with no gap and
// no overlap, each start-up value fits its field, and no field is both a list
// and a box.
constexpr bool fieldsTile(std::span<const ConfigField> fields, std::size_t end) {
    std::size_t next = 0;
    for (const ConfigField& f : fields) {
        if (f.offset != next || f.size == 0) return false;
        for (std::size_t i = f.size; i < kMaxStartupBytes; ++i)
            if (f.startup[i] != 0) return false;
        if (!f.codes.empty() && f.on != 0) return false;
        next += f.size;
    }
    return next == end;
}
static_assert(fieldsTile(kConfigFields, kConfigSettingsSize), "the ConfigBlock rows must cover bytes 0..203 once");

constexpr bool namesUnique(std::span<const ConfigField> fields) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        for (std::size_t j = i + 1; j < fields.size(); ++j)
            if (fields[i].name != kReserved && fields[i].name == fields[j].name) return false;
    return true;
}
static_assert(namesUnique(kConfigFields), "a ConfigBlock field name must name one field");

// The row of a named field. Only a constant can name one, so a name the table
// lacks fails the build.
consteval const ConfigField& field(std::string_view name) {
    for (const ConfigField& f : kConfigFields)
        if (f.name == name && name != kReserved) return f;
    throw std::invalid_argument("no ConfigBlock field of that name");
}

// Offsets of the fields the rest of the tool reads or writes by name.
inline constexpr std::size_t kDelays = field("delays").offset;
inline constexpr std::size_t kKeyTimeout = field("keyTimeout").offset;
inline constexpr std::size_t kKeyRepeatSeconds = field("keyRepeatSeconds").offset;
inline constexpr std::size_t kTimeoutHeader = field("timeoutHeader").offset;
inline constexpr std::size_t kLedHeader = field("ledHeader").offset;
inline constexpr std::size_t kHeaderSize = field("ledHeader").size;
inline constexpr std::size_t kInvertPolarity = field("invertPolarity").offset;
inline constexpr std::size_t kBeepOff = field("beepOff").offset;
inline constexpr std::size_t kLedMessageEnable = field("ledMessageEnable").offset;
inline constexpr std::size_t kExpansionNo = field("expansionNo").offset;
inline constexpr std::size_t kLedCapcode = field("ledCapcode").offset;
inline constexpr std::size_t kTimeoutCapcode = field("timeoutCapcode").offset;
inline constexpr std::size_t kTimeoutMessageEnable = field("timeoutMessageEnable").offset;
inline constexpr std::size_t kTimeoutLedOff = field("timeoutLedOff").offset;
inline constexpr std::size_t kHeartbeat = field("heartbeat").offset;
inline constexpr std::size_t kWaveOut128Hz = field("waveOut128Hz").offset;
inline constexpr std::size_t kFirmwareMajor = field("firmwareMajor").offset;
inline constexpr std::size_t kFirmwareMinor = field("firmwareMinor").offset;
inline constexpr std::size_t kFKeyRepeatSeconds = field("fKeyRepeatSeconds").offset;
inline constexpr std::size_t kFKeyTimeout = field("fKeyTimeout").offset;
inline constexpr std::size_t kLedMode = field("ledMode").offset;
inline constexpr std::size_t kCancelPanel = field("cancelPanel").offset;
inline constexpr std::size_t kSendTwice = field("sendTwice").offset;
inline constexpr std::size_t kDiziModel = field("diziModel").offset;
inline constexpr std::size_t kPllWords = field("pllWords").offset;
inline constexpr Byte kWaveOutOn = field("waveOut128Hz").on;
static_assert(field("ledCapcode").size == kCapcodeDigits && field("timeoutCapcode").size == kCapcodeDigits);
static_assert(field("timeoutHeader").size == kHeaderSize);

// workingConfig as the table starts it.
constexpr std::array<Byte, kConfigSettingsSize> startupSettings() {
    std::array<Byte, kConfigSettingsSize> out{};
    for (const ConfigField& f : kConfigFields)
        for (std::size_t i = 0; i < f.size && i < kMaxStartupBytes; ++i) out.at(f.offset + i) = f.startup[i];
    return out;
}

} // namespace cfg
} // namespace nv
