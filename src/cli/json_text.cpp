/*
 * Checks names for UTF-8 through the JSON library itself, adds a hex twin field for names that
 * fail, and prints documents with bad bytes replaced rather than throwing.
 */
#include "cli/json_text.h"

#include <cstdio>

namespace nv::cli {

bool isUtf8(const std::string& text) {
    // Exactly what the JSON library itself takes as text.
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

void putName(nlohmann::ordered_json& object, const std::string& key, const std::string& name) {
    object[key] = name;
    if (isUtf8(name)) return;
    std::string hex;
    for (const char byte : name) {
        char two[3];
        // Going through unsigned char keeps a high byte such as 0xFF as "ff" instead of a
        // sign-extended value.
        std::snprintf(two, sizeof two, "%02x", static_cast<unsigned>(static_cast<unsigned char>(byte)));
        hex += two;
    }
    object[key + "_hex"] = hex;
}

std::string jsonText(const nlohmann::ordered_json& doc, int indent) {
    return doc.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace nv::cli
