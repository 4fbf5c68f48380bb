#pragma once
// The device operations wired as the window wires them, on a line of the
// test's choosing:
//   DeviceLinkRig     the simulated unit straight behind an in-memory link,
//                     answering at the line's own rate on a virtual clock:
//                     no pseudo-terminal, no thread, no real waits;
//   PtyDeviceLinkRig  the simulated unit served on a pseudo-terminal behind
//                     "COM1", through a real TCommPort, for end-to-end tests.

#include "link/block_transfer.h"
#include "link/connection_attempts.h"
#include "link/comm_port.h"
#include "link/memory_link.h"
#include "sim/factory_memory.h"
#include "sim/pty_server.h"
#include "sim/sim_link.h"
#include "support/device_rig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <span>
#include <vector>

namespace nv::test {

// Everything but the line, which the owner builds first.
template <class Hooks>
struct DeviceOperations {
    explicit DeviceOperations(ByteLink& line) : frames(line, hooks) {}

    UnitImage image;
    Hooks hooks;
    RecordingDeviceWindow window;
    FrameLayer frames;
    Connection connection{frames, image, window};
    BlockTransfer transfer{connection};
    ConnectionAttempts attempts{connection};
};

inline sim::SimulatedUnit simulatedUnit(sim::Faults faults, bool blankUnit) {
    return sim::SimulatedUnit(sim::factoryMemory(blankUnit), std::move(faults));
}

inline std::vector<Byte> memoryBytes(const sim::SimulatedUnit& unit, std::uint32_t address, std::size_t count) {
    const auto bytes = unit.memory().read(address, count);
    return std::vector<Byte>(bytes.begin(), bytes.end());
}

inline sim::SimLinkOptions pacedLine() {
    sim::SimLinkOptions options;
    options.paceLineRate = true;
    return options;
}

struct DeviceLinkRigLine {
    explicit DeviceLinkRigLine(sim::Faults faults, bool blankUnit)
        : port(simulatedUnit(std::move(faults), blankUnit), pacedLine()) {}
    sim::SimLink port;
};

struct DeviceLinkRig : DeviceLinkRigLine, DeviceOperations<RecordingUiHooks> {
    explicit DeviceLinkRig(sim::Faults faults = {}, bool blankUnit = false)
        : DeviceLinkRigLine(std::move(faults), blankUnit), DeviceOperations(port) {
        // The tool's sleeps pass on the line's clock too.
        hooks.onSleep = [this](int ms) { port.advance(std::chrono::milliseconds(ms)); };
    }

    std::vector<Byte> unitBytes(std::uint32_t address, std::size_t count) {
        return memoryBytes(port.unit(), address, count);
    }
    unsigned requestCount() const { return port.unit().requestCount(); }
    void setFaults(const sim::Faults& faults) { port.unit().faults() = faults; }
};

struct PtyDeviceLinkRigLine {
    explicit PtyDeviceLinkRigLine(sim::Faults faults, bool blankUnit)
        : server(simulatedUnit(std::move(faults), blankUnit)) {
        server.start();
        ports.linkPort("COM1", server.slavePath());
    }
    sim::PtyServer server;
    ScratchFolder ports;
    TCommPort port{ports.str()};
};

struct PtyDeviceLinkRig : PtyDeviceLinkRigLine, DeviceOperations<QuickSleepHooks> {
    explicit PtyDeviceLinkRig(sim::Faults faults = {}, bool blankUnit = false)
        : PtyDeviceLinkRigLine(std::move(faults), blankUnit), DeviceOperations(port) {}

    std::vector<Byte> unitBytes(std::uint32_t address, std::size_t count) {
        return server.withUnit([&](sim::SimulatedUnit& u) { return memoryBytes(u, address, count); });
    }
    unsigned requestCount() {
        return server.withUnit([](sim::SimulatedUnit& u) { return u.requestCount(); });
    }
    void setFaults(const sim::Faults& faults) {
        server.withUnit([&](sim::SimulatedUnit& u) { u.faults() = faults; });
    }
};

// A Read that failed part-way: no success, its first box the failure's
// message (any, when none is given), and the image and the window as they
// were before it, the status saying so, the port closed again.
template <class Rig>
void expectReadFailedChangingNothing(Rig& rig, const UnitImage& before, const char* message) {
    EXPECT_FALSE(rig.hooks.sawMessage(msg::kReadSuccess));
    ASSERT_FALSE(rig.hooks.boxes.empty());
    if (message) {
        EXPECT_EQ(rig.hooks.boxes.front().text, message);
    }
    EXPECT_EQ(rig.image.workingConfig, before.workingConfig);
    EXPECT_EQ(rig.image.configImage, before.configImage);
    EXPECT_EQ(rig.image.databaseImage, before.databaseImage);
    EXPECT_EQ(rig.image.modelImage, before.modelImage);
    EXPECT_EQ(rig.window.refreshes, 0);
    EXPECT_EQ(rig.window.readEnabled, true);
    EXPECT_EQ(rig.hooks.lastStatus(), msg::kReadFailedStatus);
    EXPECT_FALSE(rig.port.IsOpen());
}

template <class Container>
std::vector<Byte> bytesOf(const Container& c) {
    return std::vector<Byte>(std::begin(c), std::end(c));
}

} // namespace nv::test
