#pragma once
// The in-memory image of the unit's memory: the pager database, the
// configuration and the model record, moved to and from the unit and table
// files as whole blocks. Every offset of the blocks is named here once; the
// ConfigBlock's settings are laid out in config_block.h, the memory map and
// the ModelRecord in unit_model.h.

#include "config/config_block.h"
#include "config/unit_model.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace nv {

inline constexpr std::size_t kBlockSize = kUnitModel.config.size;
inline constexpr std::size_t kModelRecordSize = kUnitModel.modelRecord.size;
inline constexpr int kKeyCount = kUnitModel.keyCount;
inline constexpr std::size_t kKeyEntrySize = 11;
static_assert(kUnitModel.database.size == kBlockSize, "table files and the image hold both blocks alike");

// Device addresses of the blocks.
inline constexpr std::uint32_t kDatabaseAddress = kUnitModel.database.address;
inline constexpr std::uint32_t kConfigAddress = kUnitModel.config.address;
inline constexpr std::uint32_t kModelRecordAddress = kUnitModel.modelRecord.address;
inline constexpr std::uint32_t kFirmwareVersionAddress = kUnitModel.firmwareVersion.address;

// Capcodes the unit accepts.
inline constexpr int kMinCapcode = 8;
inline constexpr int kMaxCapcode = 2097151;

// Layout of the DatabaseBlock: the key table, one length byte per key, one
// message slot per key, then bytes the tool carries unchanged.
namespace db {
inline constexpr std::size_t kKeyTable = 0;
inline constexpr std::size_t kKeyTableSize = kKeyCount * kKeyEntrySize;
inline constexpr std::size_t kLengths = kKeyTable + kKeyTableSize;
inline constexpr std::size_t kSlots = kLengths + kKeyCount;
inline constexpr std::size_t kSlotSize = 80;
inline constexpr std::size_t kSettingsEnd = kSlots + kKeyCount * kSlotSize;  // bytes from here on are carried
inline constexpr std::size_t lengthOffset(int key) { return kLengths + static_cast<std::size_t>(key); }
inline constexpr std::size_t slotOffset(int key) { return kSlots + kSlotSize * static_cast<std::size_t>(key); }
// Where the unit and every table file keep them; derived, never moved.
static_assert(kKeyTableSize == 209 && kLengths == 209 && kSlots == 228 && kSettingsEnd == 1748);
static_assert(kSettingsEnd <= kBlockSize);
} // namespace db

// One key's record, 11 bytes, exactly as stored in the DatabaseBlock.
struct KeyEntry {
    char capcode[kCapcodeDigits];  // "%07d", no terminator
    Byte messageType;              // MessageType: 1 Alpha, 2 Numeric
    Byte baudCode;                 // BaudCode: 1 512, 2 1200, 3 2400 bps
    Byte functionBits;             // 0..3
    Byte canned;                   // 1: the key has a canned message
};
static_assert(sizeof(KeyEntry) == kKeyEntrySize);

using Block = std::array<Byte, kBlockSize>;

class UnitImage {
public:
    std::array<KeyEntry, kKeyCount> keyTable{};
    Block databaseImage{};
    Block factorySnapshot{};
    std::array<Byte, kConfigSettingsSize> workingConfig{};
    Block configImage{};
    std::array<Byte, kModelRecordSize> modelImage{};
    Block blankBlock{};

    static constexpr std::array<std::uint32_t, cfg::kPllWordCount> defaultPllWords = cfg::kDefaultPllWords;

    // The state at the window's creation: database, model record and blank
    // block all 0xFF, configImage and keyTable zero, workingConfig at its
    // start-up values (pllWords hold defaultPllWords until the first pack).
    UnitImage();

    void buildStartupImage();
    void takeFactorySnapshot();
    void storeKeysInDatabase();
    void loadKeysFromDatabase();
    void prepareConfigForSave();
    void prepareConfigForWrite();
    void loadConfigFromImage();
    std::uint16_t configSum() const;
    void buildModelRecord(bool fillFirst);

    // Little-endian access to workingConfig.
    Byte configByte(std::size_t offset) const { return workingConfig.at(offset); }
    void setConfigByte(std::size_t offset, Byte value) { workingConfig.at(offset) = value; }
    std::uint16_t configWord16(std::size_t offset) const;
    void setConfigWord16(std::size_t offset, std::uint16_t value);
    std::uint32_t pllWord(std::size_t index) const;
    void setPllWord(std::size_t index, std::uint32_t value);
};

// The seven characters "%07d" of a capcode number.
std::string formatCapcode(int capcode);

// Sum of bytes modulo 65536.
std::uint16_t byteSum(std::span<const Byte> bytes);

// Whether every byte of a block is 0xFF.
bool isBlank(std::span<const Byte> bytes);

} // namespace nv
