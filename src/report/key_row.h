#pragma once
// One key of the pager database as the command line shows and takes it: the
// same values the window's per-key controls show, read through the editing
// rules' own accessors.

#include "config/unit_image.h"
#include "config/value_codes.h"

#include <span>

#include <string>

namespace nv {

struct KeyRow {
    int index = 0;           // 1..19: Key 1 to Key 16, then F1, F2, F3
    std::string capcode;     // the seven stored characters
    int typeCode = 0;        // MessageType
    int functionBits = 0;
    int canned = 0;
    int baudCode = 0;
    std::string message;     // as the memo shows it: line breaks as '\n'
    int messageLength = 0;   // the stored length byte
};

// "Key 1".."Key 16", "F1".."F3" for a key index 0..18.
std::string keyName(int key);

KeyRow keyRow(const UnitImage& image, int key);

// The item text of a code in a list table, or "code N" when the code is in
// none of the list's items.
std::string codeText(std::span<const CodeItem> table, int code);

} // namespace nv
