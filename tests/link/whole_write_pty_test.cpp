// End to end: the whole Write through a real port, the unit on a
// pseudo-terminal.

#include "whole_write_checks.h"

namespace nv::test {
namespace {

TEST(WriteDevice, StoresEveryBlockThroughARealPortAndLeavesItOpenForReset) {
    PtyDeviceLinkRig rig;
    expectWriteStoresEveryBlockAndResets(rig);
}

} // namespace
} // namespace nv::test
