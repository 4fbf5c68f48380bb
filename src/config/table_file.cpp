/*
 * Moves a UnitImage to and from table files. Save first opens the target through FileReplacement.
 * Then assembleTableFile refreshes the image's blocks from its working state and joins them, and
 * the replacement commits those bytes. Open reads the first 2648 bytes into a local array and
 * copies them into the image only after the whole read succeeded, so any failure leaves the image
 * as it was.
 */
#include "config/table_file.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace nv {

namespace fs = std::filesystem;

std::vector<Byte> assembleTableFile(UnitImage& image) {
    std::vector<Byte> file;
    file.reserve(kTableFileSize);
    // keyTable is written into databaseImage first, so the file carries the keys as edited, not as
    // last loaded.
    image.storeKeysInDatabase();
    file.insert(file.end(), image.databaseImage.begin(), image.databaseImage.end());
    // configImage must be refreshed from workingConfig before buildModelRecord, whose sum is taken
    // over configImage. In the other order the stored sum would match the previous configuration.
    image.prepareConfigForSave();
    file.insert(file.end(), image.configImage.begin(), image.configImage.end());
    image.buildModelRecord(false);
    file.insert(file.end(), image.modelImage.begin(), image.modelImage.end());
    return file;
}

SaveResult saveTableFile(UnitImage& image, const fs::path& path, const FileWriter& write) {
    // Opening the target is the "open" of the save: when it fails, nothing is
    // written and the image is untouched.
    FileReplacement replacement(path);
    if (!replacement.opened()) return SaveResult::NotOpened;
    const std::vector<Byte> table = assembleTableFile(image);
    return replacement.commit(table, write) == ReplaceResult::Replaced ? SaveResult::Saved : SaveResult::WriteFailed;
}

void applyOpenedTable(UnitImage& image, std::span<const Byte, kTableBytesOpened> bytes) {
    std::copy_n(bytes.begin(), kBlockSize, image.databaseImage.begin());
    std::copy_n(bytes.begin() + kBlockSize, kOpenedConfigBytes, image.configImage.begin());
    image.loadConfigFromImage();
    // Zero in both of the first two PLL words is taken as a table without PLL settings, and every
    // word then gets its default.
    if (image.pllWord(0) == 0 && image.pllWord(1) == 0) {
        for (std::size_t i = 0; i < cfg::kPllWordCount; ++i)
            image.setPllWord(i, UnitImage::defaultPllWords[i]);
    }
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

OpenResult openTableBytes(UnitImage& image, std::span<const Byte> bytes) {
    if (bytes.size() < kTableBytesOpened) return OpenResult::Failed;
    applyOpenedTable(image, bytes.first<kTableBytesOpened>());
    return OpenResult::Opened;
}

} // namespace nv
