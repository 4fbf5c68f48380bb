#pragma once
// A code table's item texts, as a list control takes them.

#include "config/value_codes.h"

#include <QStringList>

#include <span>

namespace nv {

inline QStringList listItems(std::span<const CodeItem> items) {
    QStringList out;
    for (const auto& text : itemTexts(items)) out << QString::fromStdString(text);
    return out;
}

} // namespace nv
