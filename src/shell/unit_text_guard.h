#pragma once
// The unit keeps its texts one byte a character, in the Western European
// code page (config/unit_text.h). A character that page cannot hold is
// refused where it is typed or pasted, with a message naming it, instead of
// reaching the unit as "?".

#include <QString>

#include <functional>
#include <optional>
#include <string>

class QLineEdit;

namespace nv {

// The first character of text the unit cannot hold, if any.
std::optional<char32_t> firstRefusedCharacter(const QString& text);

// The message for a refused character: "The unit cannot hold "Ω" (U+03A9). ...".
std::string refusedCharacterMessage(char32_t character);

// Bytes for the unit from a control's text, and a control's text from them.
std::string unitBytesOf(const QString& text);
QString textOfUnitBytes(const std::string& bytes);

// Keeps a line edit to the characters the unit can hold: an edit by the user
// (typing, pasting, dropping) that brings in another is undone, the cursor
// put back, and refused is told the character.
void guardUnitText(QLineEdit& edit, std::function<void(char32_t)> refused);

} // namespace nv
