#include "cli/table_io.h"

#include "cli/exit_code.h"
#include "cli/output_files.h"
#include "cli/unit_session.h"
#include "config/table_file.h"
#include "config/table_file_check.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace nv::cli {

namespace fs = std::filesystem;

namespace {

std::vector<Byte> wholeFile(const fs::path& path) {
    if (const std::string problem = tableFileProblem(path); !problem.empty())
        throw CliError(ExitCode::BadInput, path.string() + ": " + problem);
    std::ifstream in(path, std::ios::binary);
    std::vector<Byte> bytes(kTableFileSize);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) throw CliError(ExitCode::BadInput, path.string() + ": cannot be read");
    return bytes;
}

} // namespace

UnitImage loadTable(const fs::path& path) {
    const std::vector<Byte> bytes = wholeFile(path);
    UnitImage image = freshImage();
    // Open takes the first 600 bytes of the configuration block; the rest is
    // kept as the file has it, so a table that passes through unchanged is
    // saved again byte for byte.
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(kBlockSize), kBlockSize, image.configImage.begin());
    if (openTableFile(image, path) != OpenResult::Opened)
        throw CliError(ExitCode::BadInput, path.string() + ": cannot be read");
    image.loadKeysFromDatabase();
    return image;
}

void saveTable(UnitImage& image, const fs::path& path, unsigned newFileMode) {
    // As the window's Save: the target is checked before the image is touched.
    FileReplacement replacement(path, newFileMode);
    if (!replacement.opened())
        throw CliError(ExitCode::BadInput, path.string() + ": cannot be written: " + replacement.problem());
    writeReplacement(replacement, path, assembleTableFile(image));
}

} // namespace nv::cli
