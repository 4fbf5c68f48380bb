#pragma once
// What a unit holds when it leaves the factory, and the start-up faults that
// change it.

#include "sim/unit_faults.h"
#include "sim/unit_memory.h"

namespace nv::sim {

inline constexpr std::uint8_t kFirmwareMajor = 0x01;
inline constexpr std::uint8_t kFirmwareMinor = 0x05;

// A programmed unit holds the configuration the tool writes from its start-up
// image: database, config block (0xFF behind the settings) and a model record
// whose sum checks out; a blank one holds only the firmware version.
UnitMemory factoryMemory(bool blank);

// Applies the faults about contents (model name, old model, bad sum,
// diziModel 0) to the memory as it stands; the others are answers' business.
void applyContentFaults(UnitMemory& memory, const Faults& faults);

} // namespace nv::sim
