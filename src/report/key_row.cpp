/*
 * Builds one key's row from the image through the editing rules' accessors, names keys, and turns
 * a list code into its item text.
 */
#include "report/key_row.h"

#include "config/editing_rules.h"
#include "config/unit_model.h"

namespace nv {

// Indices the editing rules call function keys get their bare label, such as "F1"; the others get
// "Key " before it.
std::string keyName(int key) { return isFunctionKey(key) ? keyLabel(key) : "Key " + keyLabel(key); }

KeyRow keyRow(const UnitImage& image, int key) {
    const KeyEntry& e = image.keyTable.at(static_cast<std::size_t>(key));
    KeyRow row;
    // The row's index is one-based, so key 0 gives 1.
    row.index = key + 1;
    row.capcode = capcodeText(image, key);
    row.typeCode = e.messageType;
    row.functionBits = e.functionBits;
    row.canned = e.canned;
    row.baudCode = e.baudCode;
    row.message = shownMessageText(slotText(image, key));
    row.messageLength = messageLengthByte(image, key);
    return row;
}

std::string codeText(std::span<const CodeItem> table, int code) {
    const int position = positionOfCode(table, code);
    if (position < 0) return "code " + std::to_string(code);
    return table[static_cast<std::size_t>(position)].text;
}

} // namespace nv
