/*
 * Builds a QFont from a Latin-1 family name, a pixel size and boldness.
 */
#include "widgets/design_font.h"

#include <QString>

namespace nv {

QFont fontOf(const char* family, int pixelSize, bool bold) {
    QFont font{QString::fromLatin1(family)};
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace nv
