#include "shell/unit_text_guard.h"

#include "config/unit_text.h"

#include <QLineEdit>

#include <cstdio>

namespace nv {

std::optional<char32_t> firstRefusedCharacter(const QString& text) {
    const UnitTextEncoding encoded = unitTextFromUtf8(text.toStdString());
    if (encoded.refused) return encoded.refused;
    // A lone surrogate (half an emoji) has no UTF-8 and no byte either.
    if (encoded.invalidUtf8) return U'\uFFFD';
    return std::nullopt;
}

std::string refusedCharacterMessage(char32_t character) {
    // Only a paste brings one (typed, a control key inserts nothing), and the
    // unit would send the byte as it is.
    if (character < 0x20 || (character >= 0x7F && character < 0xA0)) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
        return std::string("The text holds the control character ") + code +
               " (a tab, bell, escape or the like), which the unit would send as it is. Paste the text without it.";
    }
    return "The unit cannot hold " + describeCharacter(character) +
           ": its texts are kept one byte a character, in the Western European code page "
           "(Windows-1252). Use another character.";
}

std::string unitBytesOf(const QString& text) { return unitTextFromUtf8(text.toStdString()).bytes; }

QString textOfUnitBytes(const std::string& bytes) { return QString::fromStdString(utf8FromUnitText(bytes)); }

void guardUnitText(QLineEdit& edit, std::function<void(char32_t)> refused) {
    // The text as it stood before the user's edit: programs set only texts
    // made from the unit's bytes, which the page always holds.
    auto accepted = std::make_shared<QString>(edit.text());
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, [accepted](const QString& text) {
        if (!firstRefusedCharacter(text)) *accepted = text;
    });
    QObject::connect(&edit, &QLineEdit::textEdited, &edit, [&edit, accepted, refused](const QString& text) {
        const std::optional<char32_t> character = firstRefusedCharacter(text);
        if (!character) return;
        const int cursor = edit.cursorPosition() - static_cast<int>(text.size() - accepted->size());
        edit.setText(*accepted);
        edit.setCursorPosition(std::max(0, cursor));
        if (refused) refused(*character);
    });
}

} // namespace nv
