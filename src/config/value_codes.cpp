/*
 * Turns a field's stored code into its list position and back over one code table, and gives the
 * list its texts.
 */
#include "config/value_codes.h"

namespace nv {

int positionOfCode(std::span<const CodeItem> table, int code) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].code == code) return static_cast<int>(i);
    return -1;
}

int codeAtPosition(std::span<const CodeItem> table, int position) {
    if (position < 0 || static_cast<std::size_t>(position) >= table.size()) return -1;
    return table[static_cast<std::size_t>(position)].code;
}

std::vector<std::string> itemTexts(std::span<const CodeItem> table) {
    std::vector<std::string> out;
    out.reserve(table.size());
    for (const auto& item : table) out.emplace_back(item.text);
    return out;
}

} // namespace nv
