// Windows: COM names are the system's own and access is not granted by group
// membership, so a refused open needs no advice beyond the message. The
// listing, the ports folder and the hot-plug monitor are Linux's (udev) and
// have no Windows backend yet.
#include "link/serial_devices.h"

namespace nv {

std::string openFailureAdvice(int /*systemError*/, const std::string& /*devicePath*/) { return {}; }

} // namespace nv
