#pragma once
// Names in the JSON the tool prints (--json) and appends (--log). A file or
// device name is bytes on POSIX and need not be UTF-8, which JSON cannot
// hold as it is. Such a name is written lossless: the field holds it with
// each byte that is not valid UTF-8 shown as U+FFFD, and a field of the same
// name with "_hex" after it holds every byte of the name in hex ("78ff2e74626c"
// for x\xff.tbl). A name that is UTF-8 gets no such field.
// Printing never throws: what a unit was made to do is reported whatever
// bytes a message holds.

#include <nlohmann/json.hpp>

#include <string>

namespace nv::cli {

bool isUtf8(const std::string& text);

// object[key] = name, and object[key + "_hex"] when name is not UTF-8.
void putName(nlohmann::ordered_json& object, const std::string& key, const std::string& name);

// The document as text; bytes that are not UTF-8 in any other text (a
// message quoting a name) are shown as U+FFFD.
std::string jsonText(const nlohmann::ordered_json& doc, int indent = 2);

} // namespace nv::cli
