/*
 * Builds a simulated unit's starting memory, then alters it for content faults, keeping or
 * breaking the model record's sum over the config block as each fault needs.
 */
#include "sim/factory_memory.h"

#include "config/unit_image.h"

#include <algorithm>
#include <array>

namespace nv::sim {

namespace {

std::uint16_t configSumInMemory(const UnitMemory& memory) {
    std::uint16_t sum = 0;
    // Wraps at 16 bits: a sum of 0xFFFF plus a byte 0x02 gives 0x0001.
    for (std::uint8_t b : memory.read(kConfigAddress, kBlockSize)) sum = static_cast<std::uint16_t>(sum + b);
    return sum;
}

void writeModelSum(UnitMemory& memory, std::uint16_t sum) {
    // Low byte first: 0x1234 is stored as 0x34, 0x12.
    const std::array<std::uint8_t, 2> bytes{static_cast<std::uint8_t>(sum & 0xFF), static_cast<std::uint8_t>(sum >> 8)};
    memory.write(kModelRecordAddress + model::kSumLow, bytes);
}

void writeModelName(UnitMemory& memory, const std::string& name) {
    // Zero-filled, so a shorter name is padded with zeros and a longer one cut at kNameSize.
    std::array<std::uint8_t, model::kNameSize> bytes{};
    std::copy_n(name.begin(), std::min(name.size(), bytes.size()), bytes.begin());
    memory.write(kModelRecordAddress + model::kName, bytes);
}

} // namespace

UnitMemory factoryMemory(bool blank) {
    UnitMemory memory;
    const std::array<std::uint8_t, 2> version{kFirmwareMajor, kFirmwareMinor};
    memory.write(kFirmwareVersionAddress, version);
    // A blank unit keeps only the version bytes.
    if (blank) return memory;

    // Built the way the tool builds what it writes, so the unit starts out as
    // a freshly written one.
    UnitImage image;
    image.buildStartupImage();
    image.storeKeysInDatabase();
    image.prepareConfigForWrite();
    image.buildModelRecord(true);
    memory.write(kDatabaseAddress, image.databaseImage);
    memory.write(kConfigAddress, image.configImage);
    memory.write(kModelRecordAddress, image.modelImage);
    return memory;
}

void applyContentFaults(UnitMemory& memory, const Faults& faults) {
    if (faults.diziModelZero) {
        const std::array<std::uint8_t, 1> zero{0};
        memory.write(kConfigAddress + cfg::kDiziModel, zero);
        // Summed after the zero is written, so the sum still checks out and only the model value
        // is off.
        writeModelSum(memory, configSumInMemory(memory));
    }
    if (faults.modelName) writeModelName(memory, *faults.modelName);
    if (faults.oldModel) writeModelName(memory, "NV800");
    // One more than the true sum, so the check fails by exactly one.
    if (faults.badConfigSum) writeModelSum(memory, static_cast<std::uint16_t>(configSumInMemory(memory) + 1));
}

} // namespace nv::sim
