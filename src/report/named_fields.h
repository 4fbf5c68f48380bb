#pragma once
// Every setting of a unit image under the name a person knows it by, with its
// value as text: the nineteen keys' fields, the configuration page's fields,
// the frequency and the synthesizer's register fields and words. Diff, verify
// and show all read this one table; it is built from the block layouts, the
// value-code tables, the editing rules' accessors and the register field
// table, so it names nothing those do not already define.

#include "config/unit_image.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace nv {

enum class Area { Database, Config };

// Bytes of databaseImage or workingConfig a field is stored in.
struct ByteRange {
    Area area;
    std::size_t offset;
    std::size_t size;
};

enum class FieldGroup { Key, Config, Synth };

struct NamedField {
    FieldGroup group;
    // For scripts, which must not break when a caption is reworded:
    // "key7.capcode", "config.heartbeat", "synth.RF_CPG".
    std::string id;
    std::string name;    // "Key 7 capcode", "Heartbeat", "RF_CPG"
    std::string value;   // as the user reads it
    // The value for scripts: numbers as numbers, a list's value as its code
    // and its text, a box as true or false, texts as UTF-8.
    nlohmann::ordered_json data;
    std::vector<ByteRange> bytes;  // empty for a value computed from others
    // False for a value that only restates others (a register word is its
    // fields): shown, but not a difference of its own.
    bool compared = true;
    // The key (0..18) a key's field belongs to; -1 for the rest.
    int key = -1;
};

std::vector<NamedField> namedFields(const UnitImage& image);

// The bytes a table file carries into a unit (the database block and the
// configuration settings) that no named field covers, for differences that
// must not go unreported.
struct UncoveredByte {
    Area area;
    std::size_t offset;
};
std::vector<UncoveredByte> uncoveredBytes();

// One byte of the image by area and offset.
Byte imageByte(const UnitImage& image, Area area, std::size_t offset);

} // namespace nv
