#pragma once
// Table files: the three blocks of the UnitImage on disk, in the layout in
// which they go to the unit (database, configuration, model record; 4116
// bytes, no header).

#include "common/file_replacement.h"
#include "config/unit_image.h"

#include <filesystem>
#include <span>
#include <vector>

namespace nv {

inline constexpr std::size_t kTableFileSize = 2 * kBlockSize + kModelRecordSize;  // 4116
// Open takes the database block and the first 600 bytes of the configuration
// block; the rest of the file is not read.
inline constexpr std::size_t kOpenedConfigBytes = 600;
inline constexpr std::size_t kTableBytesOpened = kBlockSize + kOpenedConfigBytes;  // 2648

enum class SaveResult {
    Saved,
    NotOpened,    // the file could not be created or written over; image unchanged
    WriteFailed,  // writing, closing or replacing failed; an older file is intact
};

enum class OpenResult {
    Opened,
    Failed,  // missing, unreadable, not a file or shorter than 2648 bytes; image unchanged
};

// The 4116 bytes of a table file for the image as it stands. Runs, as Save
// does: storeKeysInDatabase, prepareConfigForSave, buildModelRecord(false).
std::vector<Byte> assembleTableFile(UnitImage& image);

// Save: the whole table replaces the file's content (see FileReplacement:
// written beside and renamed where the folder allows, so a failed save never
// leaves a half-written table, and the result is exactly the table, however
// long an older file was). A target that is no plain file or may not be
// written, or a folder that takes no new file, is refused before the image
// is touched.
SaveResult saveTableFile(UnitImage& image, const std::filesystem::path& path,
                         const FileWriter& write = writeAllTo);

// Open: reads and checks bytes 0..2647 first, and only then puts them into
// databaseImage and configImage bytes 0..599, runs loadConfigFromImage and
// replaces pllWords by defaultPllWords when R0 and R1 are both zero. Key
// records are not reloaded here: the caller runs loadKeysFromDatabase whatever
// the outcome.
OpenResult openTableFile(UnitImage& image, const std::filesystem::path& path);

// The opened bytes put into the image (the second half of Open).
void applyOpenedTable(UnitImage& image, std::span<const Byte, kTableBytesOpened> bytes);

// Open over a table file's bytes already in memory: Failed, the image
// untouched, when fewer than 2648 arrived; bytes after them are not used.
OpenResult openTableBytes(UnitImage& image, std::span<const Byte> bytes);

} // namespace nv
