#include "config/table_file.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>

namespace nv {

namespace fs = std::filesystem;

namespace {

// A name beside the target that no file has yet, so the new table can be
// written completely before it takes the target's place.
fs::path freshNameBeside(const fs::path& target) {
    std::error_code ec;
    for (int n = 0;; ++n) {
        fs::path candidate = target;
        candidate += ".saving" + (n == 0 ? std::string() : std::to_string(n));
        if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
    }
}

// The file a save ends in: a link is followed, so the link stays a link and
// the file it points at receives the table.
fs::path resolvedTarget(const fs::path& path) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        const fs::path real = fs::weakly_canonical(path, ec);
        if (!ec) return real;
    }
    return path;
}

// Whether an existing file could be written over in place; opening it for
// update neither shortens nor changes it.
bool canWriteOver(const fs::path& path) {
    std::fstream probe(path, std::ios::in | std::ios::out | std::ios::binary);
    return probe.is_open();
}

} // namespace

bool writeWholeFile(const fs::path& path, std::span<const Byte> bytes) {
    std::ofstream out(path, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!out.is_open()) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();  // a failed flush or close sets the failure state
    return !out.fail();
}

std::vector<Byte> assembleTableFile(UnitImage& image) {
    std::vector<Byte> file;
    file.reserve(kTableFileSize);
    image.storeKeysInDatabase();
    file.insert(file.end(), image.databaseImage.begin(), image.databaseImage.end());
    image.prepareConfigForSave();
    file.insert(file.end(), image.configImage.begin(), image.configImage.end());
    image.buildModelRecord(false);
    file.insert(file.end(), image.modelImage.begin(), image.modelImage.end());
    return file;
}

SaveResult saveTableFile(UnitImage& image, const fs::path& path, const FileWriter& write) {
    const fs::path target = resolvedTarget(path);
    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    const bool exists = fs::exists(status);
    if (exists && (!fs::is_regular_file(status) || !canWriteOver(target))) return SaveResult::NotOpened;

    const fs::path fresh = freshNameBeside(target);
    {
        // Creating the new file is the "open" of the save: when the folder
        // takes no new file, nothing is written and the image is untouched.
        std::ofstream probe(fresh, std::ios::out | std::ios::binary);
        if (!probe.is_open()) return SaveResult::NotOpened;
    }

    const std::vector<Byte> table = assembleTableFile(image);
    bool ok = write(fresh, table);
    if (ok && exists) fs::permissions(fresh, status.permissions(), fs::perm_options::replace, ec);
    if (ok) {
        fs::rename(fresh, target, ec);
        ok = !ec;
    }
    if (!ok) {
        fs::remove(fresh, ec);
        return SaveResult::WriteFailed;
    }
    return SaveResult::Saved;
}

void applyOpenedTable(UnitImage& image, std::span<const Byte, kTableBytesOpened> bytes) {
    std::copy_n(bytes.begin(), kBlockSize, image.databaseImage.begin());
    std::copy_n(bytes.begin() + kBlockSize, kOpenedConfigBytes, image.configImage.begin());
    image.loadConfigFromImage();
    if (image.pllWord(0) == 0 && image.pllWord(1) == 0) {
        for (std::size_t i = 0; i < cfg::kPllWordCount; ++i)
            image.setPllWord(i, UnitImage::defaultPllWords[i]);
    }
}

OpenResult openTableBytes(UnitImage& image, std::span<const Byte> bytes) {
    if (bytes.size() < kTableBytesOpened) return OpenResult::Failed;
    applyOpenedTable(image, bytes.first<kTableBytesOpened>());
    return OpenResult::Opened;
}

OpenResult openTableFile(UnitImage& image, const fs::path& path) {
    std::error_code ec;
    // Only a plain file: a folder reads nothing, and a pipe or device could
    // keep the window waiting for bytes that never come.
    if (!fs::is_regular_file(fs::status(path, ec))) return OpenResult::Failed;
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open()) return OpenResult::Failed;
    std::array<Byte, kTableBytesOpened> bytes{};
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (static_cast<std::size_t>(in.gcount()) != bytes.size()) return OpenResult::Failed;
    in.close();
    if (in.fail()) return OpenResult::Failed;
    return openTableBytes(image, bytes);
}

} // namespace nv
