#pragma once
// The part of the unit's 24-bit address space that holds anything: two flash
// sectors of 64 KiB, one for the configuration (database at 0x90000, config
// at 0x98000, model record at 0x99000) and one for the image area with the
// firmware version (0xE0000..0xEFFFF). Erased flash reads 0xFF.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace nv::sim {

inline constexpr std::size_t kSectorSize = 0x10000;
inline constexpr std::size_t kSectorCount = 2;
inline constexpr std::array<std::uint32_t, kSectorCount> kSectorBases{0x90000, 0xE0000};

class UnitMemory {
public:
    using Sector = std::array<std::uint8_t, kSectorSize>;

    UnitMemory();   // every byte erased

    // Whether count bytes from address all lie inside one sector. A run of
    // zero bytes needs its address inside a sector too.
    bool holds(std::uint32_t address, std::size_t count) const;

    // Callers check holds() first; these throw std::out_of_range otherwise.
    std::span<const std::uint8_t> read(std::uint32_t address, std::size_t count) const;
    void write(std::uint32_t address, std::span<const std::uint8_t> bytes);
    // Erases the whole sector holding the address.
    void erase(std::uint32_t address);

    Sector& sector(std::size_t index) { return m_sectors.at(index); }
    const Sector& sector(std::size_t index) const { return m_sectors.at(index); }

    bool operator==(const UnitMemory&) const = default;

private:
    std::array<Sector, kSectorCount> m_sectors;
};

} // namespace nv::sim
