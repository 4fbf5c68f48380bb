#pragma once
// The file in which a simulated unit's memory outlives the process: the two
// sectors one after the other (0x90000..0x9FFFF, then 0xE0000..0xEFFFF),
// 131072 bytes, nothing else, so a hex dump shows the unit's memory as is.

#include "sim/factory_memory.h"
#include "sim/unit_memory.h"

#include <optional>
#include <string>

namespace nv::sim {

inline constexpr std::size_t kStateFileSize = kSectorSize * kSectorCount;

// Nothing when the file does not exist; throws std::runtime_error when it
// exists but cannot be read or is not a state file (wrong size), so a typing
// mistake in the path never silently wipes someone's unit.
std::optional<UnitMemory> loadStateFile(const std::string& path);

// Writes a temporary file beside it and renames it over the old one, so a
// crash mid-write leaves the previous state whole. Throws std::runtime_error.
void saveStateFile(const std::string& path, const UnitMemory& memory);

// What a unit starts with: the state file's memory when there is one (an
// empty path means none), otherwise a new unit, programmed or blank.
UnitMemory startingMemory(const std::string& stateFile, bool blank);

} // namespace nv::sim
