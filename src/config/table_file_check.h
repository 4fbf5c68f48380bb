#pragma once
// Why a file is not a whole table file, in words a user can act on. The
// command-line tool refuses such a file with these words; the window adds
// them to its file error.

#include "config/unit_image.h"

#include <filesystem>
#include <span>
#include <string>

namespace nv {

// "" for 4116 bytes whose model record names this model and sums the
// configuration block before it; otherwise the size or the part of the model
// record that does not match.
std::string tableBytesProblem(std::span<const Byte> bytes);

// tableBytesProblem of the file, or why it cannot be read at all: "no such
// file", "not a plain file", "cannot be read". Reads no more than a table's
// bytes and one.
std::string tableFileProblem(const std::filesystem::path& path);

} // namespace nv
