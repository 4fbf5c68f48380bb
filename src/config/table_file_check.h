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

// How tableFileProblem begins for a file of a table's size whose model record
// does not match its configuration.
inline constexpr const char* kTableDamaged = "damaged: ";

// tableFileProblem when it is that damage, else "": a file that a table's
// Open loads whole although the command-line tool refuses it.
std::string tableFileDamage(const std::filesystem::path& path);

} // namespace nv
