#pragma once
// The fonts the design names, by family and pixel size, for every window of
// the tool.

#include <QFont>

namespace nv {

QFont fontOf(const char* family, int pixelSize, bool bold = false);

} // namespace nv
