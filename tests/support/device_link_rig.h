#pragma once
// The device operations wired as the window wires them, against a simulated
// unit served on a pseudo-terminal behind "COM1".

#include "link/block_transfer.h"
#include "link/connection_attempts.h"
#include "sim/factory_memory.h"
#include "sim/pty_server.h"
#include "support/device_rig.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

namespace nv::test {

struct DeviceLinkRig {
    explicit DeviceLinkRig(sim::Faults faults = {}, bool blankUnit = false)
        : server(sim::SimulatedUnit(sim::factoryMemory(blankUnit), std::move(faults))) {
        server.start();
        ports.linkPort("COM1", server.slavePath());
    }

    // What the unit holds at address, count bytes.
    std::vector<Byte> unitBytes(std::uint32_t address, std::size_t count) {
        return server.withUnit([&](sim::SimulatedUnit& u) {
            const auto bytes = u.memory().read(address, count);
            return std::vector<Byte>(bytes.begin(), bytes.end());
        });
    }
    unsigned requestCount() {
        return server.withUnit([](sim::SimulatedUnit& u) { return u.requestCount(); });
    }
    void setFaults(const sim::Faults& faults) {
        server.withUnit([&](sim::SimulatedUnit& u) { u.faults() = faults; });
    }

    sim::PtyServer server;
    ScratchFolder ports;
    TCommPort port{ports.str()};
    UnitImage image;
    QuickSleepHooks hooks;
    RecordingDeviceWindow window;
    FrameLayer frames{port, image, hooks};
    Connection connection{frames, image, window};
    BlockTransfer transfer{connection};
    ConnectionAttempts attempts{connection};
};

template <class Container>
std::vector<Byte> bytesOf(const Container& c) {
    return std::vector<Byte>(std::begin(c), std::end(c));
}

} // namespace nv::test
