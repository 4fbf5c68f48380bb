/*
 * Maps a zero-based port index to its COM name, adding one.
 */
#include "link/port_names.h"

namespace nv {

std::string portNameForIndex(int comPortIndex) { return "COM" + std::to_string(comPortIndex + 1); }

} // namespace nv
