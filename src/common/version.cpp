#include "common/version.h"

namespace nv {

const char* const kVersion = NV_VERSION;

} // namespace nv
