/*
 * Maps addresses onto the two sectors and guards every access with the same test. sectorOf finds
 * the sector whose 64 KiB window contains the address, and holds also requires the run to end
 * inside that sector. read, write and erase throw std::out_of_range for anything outside.
 */
#include "sim/unit_memory.h"

#include <algorithm>
#include <stdexcept>

namespace nv::sim {

namespace {

// Index of the sector holding the address, or kSectorCount.
std::size_t sectorOf(std::uint32_t address) {
    for (std::size_t i = 0; i < kSectorCount; ++i)
        if (address >= kSectorBases[i] && address - kSectorBases[i] < kSectorSize) return i;
    return kSectorCount;
}

} // namespace

UnitMemory::UnitMemory() {
    for (Sector& s : m_sectors) s.fill(0xFF);
}

bool UnitMemory::holds(std::uint32_t address, std::size_t count) const {
    const std::size_t index = sectorOf(address);
    if (index == kSectorCount) return false;
    // This is the room left in the sector from the address: 0x9FFF0 leaves 16, so a count of 16
    // fits and 17 does not.
    return count <= kSectorSize - (address - kSectorBases[index]);
}

std::span<const std::uint8_t> UnitMemory::read(std::uint32_t address, std::size_t count) const {
    if (!holds(address, count)) throw std::out_of_range("read outside the unit's memory");
    const std::size_t index = sectorOf(address);
    return std::span<const std::uint8_t>(m_sectors[index]).subspan(address - kSectorBases[index], count);
}

void UnitMemory::write(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    if (!holds(address, bytes.size())) throw std::out_of_range("write outside the unit's memory");
    const std::size_t index = sectorOf(address);
    std::copy(bytes.begin(), bytes.end(), m_sectors[index].begin() + (address - kSectorBases[index]));
}

void UnitMemory::erase(std::uint32_t address) {
    const std::size_t index = sectorOf(address);
    if (index == kSectorCount) throw std::out_of_range("erase outside the unit's memory");
    m_sectors[index].fill(0xFF);
}

} // namespace nv::sim
