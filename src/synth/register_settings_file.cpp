#include "synth/register_settings_file.h"

#include "common/instance_lock.h"

#include "common/str_to_int.h"
#include "synth/private_profile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace nv {

namespace {

struct SettingsKey {
    PllFieldId field;
    std::string_view defaultText;
    std::string_view rangeMessage;  // shown when a value does not fit the field
};

constexpr std::string_view kBitMessage = "This bit is set to 0 or 1 !";

// The prescaler select bit, which sets the prescaler as soon as it is read,
// and the IF divider, which is read and written as an unsigned number.
constexpr PllFieldId kRfP{1, "RF_P"};
constexpr PllFieldId kIfN{2, "IF_N"};

// Reading order. A value is accepted when its field holds it: every such value
// can come from the tool itself (a System page control, a unit's words, a
// table file's words) and is written back at the next close, so refusing it
// would cost the user the file's later keys at the next start. The messages
// name the accepted range, a < X < b standing for a up to b - 1.
constexpr std::array<SettingsKey, 30> kReadOrder{{
    {{1, "RF_P"}, "0", kBitMessage},
    {{0, "RF_N"}, "54", " 0 < RF_N < 2048 !"},
    {{0, "RF_FN"}, "360", " 0 < RF_FN < 4096 !"},
    {{1, "RF_PD"}, "0", kBitMessage},
    {{1, "RF_R"}, "1", " 0 < RF_R < 64 !"},
    {{1, "RF_FD"}, "1188", " 0 < RF_FD < 4096 !"},
    {{2, "IF_PD"}, "1", kBitMessage},
    {{4, "IF_P"}, "1", kBitMessage},
    {{2, "IF_N"}, "15400", " 0 < IF_N < 524288 !"},
    {{3, "ACCESS"}, "1", " 0 < ACCESS < 16!"},
    {{3, "RF_CPG"}, "3", " 0 < RF_CPG < 16!"},
    {{3, "IF_R"}, "200", " 0 < IF_R < 4096!"},
    {{4, "ATPU"}, "0", kBitMessage},
    {{4, "DITH"}, "1", "0 < DITH < 4 "},
    {{4, "FM"}, "3", "0 < FM < 4 "},
    {{4, "OSC_2X"}, "0", kBitMessage},
    {{4, "OSC_OUT"}, "0", kBitMessage},
    {{4, "IF_CPP"}, "1", kBitMessage},
    {{4, "RF_CPP"}, "1", kBitMessage},
    {{4, "MUX"}, "9", "0 < MUX < 16 "},
    {{5, "RF_FD"}, "0", "0 < RF_FD < 1024 "},
    {{5, "RF_FN"}, "0", "0 < RF_FN < 1024 "},
    {{6, "CSR"}, "1", "0 < CSR < 4 "},
    {{6, "RF_CPF"}, "11", "0 < RF_CPF < 16"},
    {{6, "RF_TOC"}, "4", "0 < RF_TOC < 16384 "},
    {{7, "DIV4"}, "0", kBitMessage},
    {{7, "IF_RST"}, "1", kBitMessage},
    {{7, "RF_RST"}, "0", kBitMessage},
    {{7, "IF_CPT"}, "0", kBitMessage},
    {{7, "RF_CPT"}, "0", kBitMessage},
}};

// Writing order; a new file gets its sections and keys in this order.
constexpr std::array<PllFieldId, kPllFieldCount> kWriteOrder{{
    {0, "RF_N"}, {0, "RF_FN"}, {0, "R0_C"},
    {1, "RF_FD"}, {1, "RF_P"}, {1, "RF_PD"}, {1, "RF_R"}, {1, "R1_C"},
    {2, "IF_N"}, {2, "IF_PD"}, {2, "R2_C"},
    {3, "ACCESS"}, {3, "IF_R"}, {3, "RF_CPG"}, {3, "R3_C"},
    {4, "ATPU"}, {4, "DITH"}, {4, "Fixed1"}, {4, "Fixed2"}, {4, "FM"}, {4, "IF_CPP"},
    {4, "IF_P"}, {4, "MUX"}, {4, "OSC_2X"}, {4, "OSC_OUT"}, {4, "RF_CPP"}, {4, "R4_C"},
    {5, "RF_FD"}, {5, "RF_FN"}, {5, "R5_C"},
    {6, "CSR"}, {6, "RF_CPF"}, {6, "RF_TOC"}, {6, "R6_C"},
    {7, "DIV4"}, {7, "Fixed1"}, {7, "Fixed2"}, {7, "IF_CPT"}, {7, "IF_RST"}, {7, "RF_CPT"},
    {7, "RF_RST"}, {7, "R7_C"},
}};

constexpr bool namesEveryFieldOnce(const std::array<PllFieldId, kPllFieldCount>& order) {
    std::array<bool, kPllFieldCount> seen{};
    for (const PllFieldId id : order) {
        if (seen[id.index()]) return false;
        seen[id.index()] = true;
    }
    return true;
}
static_assert(namesEveryFieldOnce(kWriteOrder), "a saved file holds every register field once");

// The value the key's text stands for, or the message that refuses it.
struct KeyReading {
    std::optional<std::int32_t> value;
    std::string refusal;
};

KeyReading readKey(const SettingsKey& key, const std::string& text) {
    const PllField& field = key.field.row();
    if (text.empty())
        return {std::nullopt, "Get " + std::string(field.name) + " Failed!\nDefault=" + std::string(key.defaultText)};
    const auto value = tryStrToInt(text);
    if (!value) return {std::nullopt, ConvertError(text).what()};
    if (*value < 0 || *value > fieldMaximum(field)) return {std::nullopt, std::string(key.rangeMessage)};
    if (key.field == kIfN) {
        // The IF divider is taken a second time as a real number, which
        // knows no hexadecimal.
        try {
            return {static_cast<std::int32_t>(strToFloat(text)), {}};
        } catch (const ConvertError&) {
            return {std::nullopt, "'" + text + "' is not a valid floating point value"};
        }
    }
    return {*value, {}};
}

} // namespace

std::string registerSettingsPath(const std::string& startFolder) {
    return startFolder + "/" + kRegisterSettingsFileName;
}

std::string registerSettingsLockPath(const std::string& startFolder) {
    return folderLockPath(startFolder, kRegisterSettingsFileName);
}

std::string anotherCopyText(const std::string& startFolder) {
    return "Another copy of NV820 Zeda is running in this folder:\n" + startFolder +
           "\n\nThis copy reads " + kRegisterSettingsFileName +
           " but will not write it when it closes, so the settings of the other copy are kept.";
}

namespace {

constexpr std::array<std::string_view, kPllWordCount> kSectionNames{
    {"Reg 0", "Reg 1", "Reg 2", "Reg 3", "Reg 4", "Reg 5", "Reg 6", "Reg 7"}};

std::string_view sectionName(int word) { return kSectionNames.at(static_cast<std::size_t>(word)); }

} // namespace

std::string registerSection(int word) { return std::string(sectionName(word)); }

namespace {

// One key's text, or its default when the settings lack it.
using SettingsLookup = std::function<std::string(std::string_view section, std::string_view key,
                                                 std::string_view defaultText)>;
// Writes one key's text.
using SettingsWriter =
    std::function<void(std::string_view section, std::string_view key, std::string_view value)>;

bool loadFrom(PllRegisterSet& registers, const SettingsLookup& lookup, UiHooks& hooks) {
    bool allRead = true;
    for (const SettingsKey& key : kReadOrder) {
        const PllField& field = key.field.row();
        const std::string text = lookup(sectionName(field.word), field.name, key.defaultText);
        // A refused value costs its own key only: the key keeps what it
        // holds, and the keys after it are still read.
        const KeyReading reading = readKey(key, text);
        if (!reading.value) {
            hooks.showMessage(reading.refusal);
            allRead = false;
            continue;
        }
        registers.setField(key.field, *reading.value);
        if (key.field == kRfP) registers.setPrescalerFromRfP();
    }
    return allRead;
}

void saveTo(const PllRegisterSet& registers, const SettingsWriter& write) {
    for (const PllFieldId key : kWriteOrder) {
        const std::int32_t value = registers.field(key);
        const std::string text = key == kIfN ? std::to_string(static_cast<std::uint32_t>(value))
                                             : std::to_string(value);
        write(sectionName(key.row().word), key.row().name, text);
    }
}

} // namespace

bool loadRegisterSettings(PllRegisterSet& registers, const std::string& path, UiHooks& hooks) {
    return loadFrom(
        registers,
        [&](std::string_view section, std::string_view key, std::string_view defaultText) {
            return readProfileString(path, section, key, defaultText);
        },
        hooks);
}

bool loadRegisterSettingsText(PllRegisterSet& registers, std::string_view text, UiHooks& hooks) {
    return loadRegisterSettingsText(registers, ProfileText(text), hooks);
}

bool loadRegisterSettingsText(PllRegisterSet& registers, const ProfileText& profile, UiHooks& hooks) {
    return loadFrom(
        registers,
        [&](std::string_view section, std::string_view key, std::string_view defaultText) {
            std::optional<std::string> value = profile.find(section, key);
            return value ? std::move(*value) : profileDefault(defaultText);
        },
        hooks);
}

void saveRegisterSettings(const PllRegisterSet& registers, const std::string& path) {
    saveTo(registers, [&](std::string_view section, std::string_view key, std::string_view value) {
        writeProfileString(path, section, key, value);
    });
}

std::string registerSettingsText(const PllRegisterSet& registers, std::string_view text) {
    ProfileText profile(text);
    saveTo(registers, [&](std::string_view section, std::string_view key, std::string_view value) {
        profile.set(section, key, value);
    });
    return profile.text();
}

} // namespace nv
