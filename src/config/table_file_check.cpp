/*
 * Turns a table file, or its bytes, into a message saying why it is not a whole table, or into an
 * empty string when it is one. tableFileProblem checks the path and reads at most one byte beyond
 * a table's size. It then hands over to tableBytesProblem, which checks the size and then the
 * model record against the configuration block. tableFileDamage keeps only the damage case.
 */
#include "config/table_file_check.h"

#include "config/table_file.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace nv {

namespace fs = std::filesystem;

namespace {

std::string sizeProblem(std::uintmax_t size) {
    return std::to_string(size) + " bytes; a table file is " + std::to_string(kTableFileSize) +
           " bytes. Is it a table file (.tbl) saved by nv820 or NV820 Zeda?";
}

} // namespace

std::string tableBytesProblem(std::span<const Byte> bytes) {
    if (bytes.size() != kTableFileSize) return sizeProblem(bytes.size());
    const auto config = bytes.subspan(kBlockSize, kBlockSize);
    const auto record = bytes.subspan(2 * kBlockSize, kModelRecordSize);
    std::array<Byte, model::kNameSize> name{};
    // The model name is copied into a zero-filled buffer and compared over the full name field, so
    // the record must hold the name followed by zero bytes.
    std::memcpy(name.data(), model::kModelName, std::strlen(model::kModelName));
    const std::uint16_t sum = byteSum(config);
    const bool nameOk = std::equal(name.begin(), name.end(), record.begin() + model::kName);
    // The sum is split as it is stored: a configuration summing to 0x1234 needs 0x34 at kSumLow
    // and 0x12 at kSumHigh.
    const bool sumOk = record[model::kSumLow] == (sum & 0xFF) && record[model::kSumHigh] == (sum >> 8);
    if (nameOk && sumOk) return {};
    return std::string(kTableDamaged) + "its model record does not match its configuration (" +
           (nameOk ? "sum" : "model name") + "). Use a backup, or read the unit again";
}

std::string tableFileProblem(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) return "no such file";
    if (!fs::is_regular_file(status)) return "not a plain file";
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return "cannot be read";
    // One byte more than a table tells a longer file; its size is asked for
    // only then, so a file that reports no size still reads as it is.
    std::vector<Byte> bytes(kTableFileSize + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short read sets eof and fail but not bad. Only bad counts as unreadable, and a short file
    // is reported through its size instead.
    if (in.bad()) return "cannot be read";
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kTableFileSize) {
        const std::uintmax_t size = fs::file_size(path, ec);
        // The count read, 4117, is used when the size query fails or reports less than was read.
        return sizeProblem(ec || size < bytes.size() ? bytes.size() : size);
    }
    return tableBytesProblem(bytes);
}

std::string tableFileDamage(const fs::path& path) {
    std::string problem = tableFileProblem(path);
    return problem.starts_with(kTableDamaged) ? problem : std::string();
}

} // namespace nv
