#include "common/file_replacement.h"

#include <random>

namespace nv {

std::string unpredictableNameBeside(const std::string& name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // The system's own random source: a name another user could work out in
    // advance could be planted as a link before the file is made.
    std::random_device source;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string suffix;
    for (int i = 0; i < 12; ++i) suffix += kLetters[pick(source)];
    // Room for the suffix within the longest name a folder takes (255).
    return "." + name.substr(0, 200) + "." + suffix + ".part";
}

ReplaceResult replaceFileContent(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                 unsigned newFileMode, InPlace inPlace) {
    FileReplacement replacement(path, newFileMode, inPlace);
    return replacement.commit(bytes);
}

bool writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    return replaceFileContent(path, bytes) == ReplaceResult::Replaced;
}

} // namespace nv
