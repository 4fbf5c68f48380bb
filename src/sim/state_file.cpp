#include "sim/state_file.h"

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
    if (!in) throw fileError("cannot read the state file", path);
    return memory;
}

void saveStateFile(const std::string& path, const UnitMemory& memory) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw fileError("cannot write the state file", temporary);
        for (std::size_t i = 0; i < kSectorCount; ++i) {
            const auto& sector = memory.sector(i);
            out.write(reinterpret_cast<const char*>(sector.data()), static_cast<std::streamsize>(sector.size()));
        }
        out.flush();
        if (!out) throw fileError("cannot write the state file", temporary);
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) throw std::runtime_error("cannot replace the state file " + path + ": " + ec.message());
}

UnitMemory startingMemory(const std::string& stateFile, bool blank) {
    if (!stateFile.empty())
        if (std::optional<UnitMemory> saved = loadStateFile(stateFile)) return *saved;
    return factoryMemory(blank);
}

} // namespace nv::sim
