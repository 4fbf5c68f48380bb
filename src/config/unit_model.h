#pragma once
// What the unit is, as one table: where its memory blocks lie and how large
// they are, its keys and how the window pages them, where its firmware
// version lies, and the models this tool must refuse and why. The constants
// the rest of the tool names (kConfigAddress, kKeyCount, model::kModelName
// and the like, in unit_image.h) are taken from it, and identifying a unit is
// a judgement over it (judgeModelRecord).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace nv {

struct MemoryBlock {
    std::string_view name;
    std::uint32_t address;  // the unit's own address of its first byte
    std::size_t size;
};

// The keys of one page of the window: Database 1, Database 2, Function Keys.
struct KeyPageSpan {
    int firstKey;  // index 0..18
    int keyCount;
};

// A model whose record this tool must meet with a refusal, never a write.
struct RefusedModel {
    std::string_view name;  // as the model record holds it, up to its first zero byte, exactly
    std::string_view why;
};

struct UnitModel {
    std::string_view name;  // what the model record names; the tool writes it there too
    MemoryBlock database;
    MemoryBlock config;
    MemoryBlock modelRecord;
    MemoryBlock firmwareVersion;  // major, then minor
    int keyCount;
    int numberedKeys;  // "Key 1".."Key 16"; the keys after them are F1, F2, F3
    std::array<KeyPageSpan, 3> keyPages;
    std::span<const RefusedModel> refused;
};

inline constexpr RefusedModel kRefusedModels[] = {
    {"NV800", "the earlier model, which this tool must not program: the window ends on meeting one "
              "(unless kept open to save the work), and nv820 refuses it even when forced"},
};

inline constexpr UnitModel kUnitModel{
    .name = "NV820Dizi",
    .database = {"DatabaseBlock", 0x90000, 2048},
    .config = {"ConfigBlock", 0x98000, 2048},
    .modelRecord = {"ModelRecord", 0x99000, 20},
    .firmwareVersion = {"firmware version", 0xEFE00, 2},
    .keyCount = 19,
    .numberedKeys = 16,
    .keyPages = {{{0, 8}, {8, 8}, {16, 3}}},
    .refused = kRefusedModels,
};

// Whether the pages hold every key once, in order, and the numbered keys fill
// whole pages before the function keys.
constexpr bool keyPagesTile(const UnitModel& m) {
    int next = 0;
    for (const KeyPageSpan& page : m.keyPages) {
        if (page.firstKey != next || page.keyCount <= 0) return false;
        if (page.firstKey < m.numberedKeys && page.firstKey + page.keyCount > m.numberedKeys) return false;
        next += page.keyCount;
    }
    return next == m.keyCount && m.numberedKeys <= m.keyCount;
}
static_assert(keyPagesTile(kUnitModel), "the key pages must hold keys 1-16, then F1-F3, each once");

// Layout of the ModelRecord.
namespace model {
inline constexpr std::size_t kName = 0;
inline constexpr std::size_t kNameSize = 15;
inline constexpr std::size_t kSumLow = 15;
inline constexpr std::size_t kSumHigh = 16;
inline constexpr const char* kModelName = kUnitModel.name.data();
static_assert(kUnitModel.name.size() <= kNameSize && kSumHigh < kUnitModel.modelRecord.size);
} // namespace model

// "1".."16" for the numbered keys, "F1".."F3" for the function keys; the
// command line puts "Key " before a number.
std::string keyLabel(int key);
bool isFunctionKey(int key);
// Index 0..2 into kUnitModel.keyPages of the page that holds a key.
int keyPageOf(int key);

// What a unit's model record says of it, judged in this order: a record whose
// name is all 0xFF is an unprogrammed unit, taken as it is; then the record's
// sum must be the configuration's; then a refused model, by its exact name;
// then a name other than ours (blanks and control characters around it
// aside).
enum class ModelVerdict { Ours, Unprogrammed, SumMismatch, Refused, OtherModel };

struct ModelJudgement {
    ModelVerdict verdict;
    std::string name;  // the record's name up to its first zero byte, as the unit's bytes
};

ModelJudgement judgeModelRecord(std::span<const std::uint8_t, kUnitModel.modelRecord.size> record, std::uint16_t configSum);

} // namespace nv
