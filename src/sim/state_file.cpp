/*
 * Stores the simulated unit's memory as a flat file of its sectors in index order, and chooses the
 * memory a unit starts with. Loading checks existence and exact size before any byte is read, then
 * fills a fresh UnitMemory sector by sector. Saving hands a writer to FileReplacement that emits
 * the sectors in the same order, so a saved file loads back byte for byte. startingMemory falls
 * back to the factory contents when the path is empty or the file is absent; a load that throws is
 * not caught here.
 */
#include "sim/state_file.h"

#include "common/file_replacement.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace nv::sim {

namespace {

std::runtime_error fileError(const std::string& what, const std::string& path) {
    return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

} // namespace

std::optional<UnitMemory> loadStateFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) throw std::runtime_error("cannot read the state file " + path + ": " + ec.message());
    // The size is checked before the file is opened, so a file of the wrong length is refused
    // unread; 131072 is kSectorSize × kSectorCount (0x10000 × 2).
    if (size != kStateFileSize)
        throw std::runtime_error("not a state file of the simulated unit (" + std::to_string(size) +
                                 " bytes instead of " + std::to_string(kStateFileSize) + "): " + path);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw fileError("cannot open the state file", path);
    UnitMemory memory;
    for (std::size_t i = 0; i < kSectorCount; ++i) {
        auto& sector = memory.sector(i);
        in.read(reinterpret_cast<char*>(sector.data()), static_cast<std::streamsize>(sector.size()));
    }
    // Checked once, after both reads: a failed read leaves the stream failed and later reads do
    // nothing, so one test covers every sector.
    if (!in) throw fileError("cannot read the state file", path);
    return memory;
}

void saveStateFile(const std::string& path, const UnitMemory& memory) {
    FileReplacement replacement(path);
    if (!replacement.opened()) throw std::runtime_error("cannot write the state file " + path + ": " + replacement.problem());
    // The span that FileReplacement passes in goes unused; the bytes come straight from the
    // memory's sectors.
    const FileWriter writeSectors = [&memory](FileHandle file, std::span<const std::uint8_t>) {
        for (std::size_t i = 0; i < kSectorCount; ++i)
            if (!writeAllTo(file, memory.sector(i))) return false;
        return true;
    };
    if (replacement.commit({}, writeSectors) != ReplaceResult::Replaced)
        throw std::runtime_error("cannot replace the state file " + path + ": " + replacement.problem());
}

UnitMemory startingMemory(const std::string& stateFile, bool blank) {
    if (!stateFile.empty())
        if (std::optional<UnitMemory> saved = loadStateFile(stateFile)) return *saved;
    return factoryMemory(blank);
}

} // namespace nv::sim
