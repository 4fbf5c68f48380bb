#pragma once
// The toolbar's 16 x 16 glyphs, drawn here so nothing is borrowed from elsewhere.

#include <QIcon>

namespace nv {

QIcon openFileGlyph();
QIcon saveFileGlyph();
QIcon transferDataGlyph();
QIcon readDataGlyph();

} // namespace nv
