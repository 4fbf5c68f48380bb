#include "synth/register_settings_file.h"

#include "common/str_to_int.h"
#include "synth/private_profile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace nv {

namespace {

struct ValueRange {
    std::int32_t lowest;
    std::int32_t highest;
    std::string_view message;  // shown when a value lies outside
};

// A key whose accepted range depends on a one-bit field read before it.
struct RangeSelector {
    int word;
    std::string_view name;
    ValueRange whenSet;  // used when the selecting field is 1
};

struct SettingsKey {
    int word;
    std::string_view name;
    std::string_view defaultText;
    ValueRange range;
    std::optional<RangeSelector> selector;
};

constexpr std::string_view kBitMessage = "This bit is set to 0 or 1 !";
constexpr ValueRange kBit{0, 1, kBitMessage};

// Reading order. The R5 halves of the fractional numerator and denominator
// hold ten bits, so they accept 0..1023: a larger value would reach the
// neighbouring field in R5.
const std::array<SettingsKey, 30> kReadOrder{{
    {1, "RF_P", "0", kBit, std::nullopt},
    {0, "RF_N", "54", {25, 1023, "25 < RF_N < 1024 !"},
     RangeSelector{1, "RF_P", {49, 2045, "49 < RF_N < 2046 !"}}},
    {0, "RF_FN", "360", {0, 4095, " 0 < RF_FN < 4096 !"}, std::nullopt},
    {1, "RF_PD", "0", kBit, std::nullopt},
    {1, "RF_R", "1", {1, 63, " 1 < RF_R < 64 !"}, std::nullopt},
    {1, "RF_FD", "1188", {0, 4095, " 0 < RF_FD < 4096 !"}, std::nullopt},
    {2, "IF_PD", "1", kBit, std::nullopt},
    {4, "IF_P", "1", kBit, std::nullopt},
    {2, "IF_N", "15400", {23, 262143, " 23 < IF_N < 262144 !"},
     RangeSelector{4, "IF_P", {47, 524287, " 47 < IF_N < 524287!"}}},
    {3, "ACCESS", "1", {1, 15, " 1 < ACCESS < 16!"}, std::nullopt},
    {3, "RF_CPG", "3", {0, 15, " 0 < RF_CPG < 16!"}, std::nullopt},
    {3, "IF_R", "200", {3, 4095, " 3 < IF_R < 4096!"}, std::nullopt},
    {4, "ATPU", "0", kBit, std::nullopt},
    {4, "DITH", "1", {0, 3, "0 < DITH < 4 "}, std::nullopt},
    {4, "FM", "3", {0, 3, "0 < FM < 4 "}, std::nullopt},
    {4, "OSC_2X", "0", kBit, std::nullopt},
    {4, "OSC_OUT", "0", kBit, std::nullopt},
    {4, "IF_CPP", "1", kBit, std::nullopt},
    {4, "RF_CPP", "1", kBit, std::nullopt},
    {4, "MUX", "9", {0, 15, "0 < MUX < 16 "}, std::nullopt},
    {5, "RF_FD", "0", {0, 1023, "0 < RF_FD < 1024 "}, std::nullopt},
    {5, "RF_FN", "0", {0, 1023, "0 < RF_FN < 1024 "}, std::nullopt},
    {6, "CSR", "1", {0, 3, "0 < CSR < 4 "}, std::nullopt},
    {6, "RF_CPF", "11", {0, 15, "0 < RF_CPF < 16"}, std::nullopt},
    {6, "RF_TOC", "4", {0, 16383, "0 < RF_TOC < 16384 "}, std::nullopt},
    {7, "DIV4", "0", kBit, std::nullopt},
    {7, "IF_RST", "1", kBit, std::nullopt},
    {7, "RF_RST", "0", kBit, std::nullopt},
    {7, "IF_CPT", "0", kBit, std::nullopt},
    {7, "RF_CPT", "0", kBit, std::nullopt},
}};

struct SavedKey {
    int word;
    std::string_view name;
};

// Writing order; a new file gets its sections and keys in this order.
constexpr std::array<SavedKey, kPllFieldCount> kWriteOrder{{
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

const ValueRange& rangeFor(const SettingsKey& key, const PllRegisterSet& registers) {
    if (key.selector && registers.field(key.selector->word, key.selector->name) == 1)
        return key.selector->whenSet;
    return key.range;
}

} // namespace

std::string registerSettingsPath(const std::string& startFolder) {
    return startFolder + "/" + kRegisterSettingsFileName;
}

std::string registerSection(int word) { return "Reg " + std::to_string(word); }

namespace {

// One key's text, or its default when the settings lack it.
using SettingsLookup = std::function<std::string(std::string_view section, std::string_view key,
                                                 std::string_view defaultText)>;
// Writes one key's text.
using SettingsWriter =
    std::function<void(std::string_view section, std::string_view key, std::string_view value)>;

bool loadFrom(PllRegisterSet& registers, const SettingsLookup& lookup, UiHooks& hooks) {
    for (const SettingsKey& key : kReadOrder) {
        const std::string text = lookup(registerSection(key.word), key.name, key.defaultText);
        if (text.empty()) {
            hooks.showMessage("Get " + std::string(key.name) + " Failed!\nDefault=" +
                              std::string(key.defaultText));
            return false;
        }
        // Letters where a number belongs end the reading like any other bad
        // value: the window still comes up whole.
        const auto value = tryStrToInt(text);
        if (!value) {
            hooks.showMessage(ConvertError(text).what());
            return false;
        }
        const ValueRange& range = rangeFor(key, registers);
        if (*value < range.lowest || *value > range.highest) {
            hooks.showMessage(std::string(range.message));
            return false;
        }
        std::int32_t stored = *value;
        if (key.name == "IF_N") {
            // The IF divider is taken a second time as a real number, which
            // knows no hexadecimal.
            try {
                stored = static_cast<std::int32_t>(strToFloat(text));
            } catch (const ConvertError&) {
                hooks.showMessage("'" + text + "' is not a valid floating point value");
                return false;
            }
        }
        registers.setField(key.word, key.name, stored);
        if (key.word == 1 && key.name == "RF_P") registers.setPrescalerFromRfP();
    }
    return true;
}

void saveTo(const PllRegisterSet& registers, const SettingsWriter& write) {
    for (const SavedKey& key : kWriteOrder) {
        const std::int32_t value = registers.field(key.word, key.name);
        const std::string text = key.name == "IF_N"
                                     ? std::to_string(static_cast<std::uint32_t>(value))
                                     : std::to_string(value);
        write(registerSection(key.word), key.name, text);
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
    return loadFrom(
        registers,
        [&](std::string_view section, std::string_view key, std::string_view defaultText) {
            return findProfileValue(text, section, key).value_or(profileDefault(defaultText));
        },
        hooks);
}

void saveRegisterSettings(const PllRegisterSet& registers, const std::string& path) {
    saveTo(registers, [&](std::string_view section, std::string_view key, std::string_view value) {
        writeProfileString(path, section, key, value);
    });
}

std::string registerSettingsText(const PllRegisterSet& registers, std::string_view text) {
    std::string updated(text);
    saveTo(registers, [&](std::string_view section, std::string_view key, std::string_view value) {
        updated = setProfileValue(updated, section, key, value);
    });
    return updated;
}

} // namespace nv
