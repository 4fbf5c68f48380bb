#pragma once
// A main window for tests that talk to a simulated unit: the unit is served on
// a pseudo-terminal behind COM 1 of a ports folder of the test's own, and the
// window's own waits are cut short so that a silent unit times out quickly.
// Cases that wait out many time-outs put the unit straight behind the
// window's link instead, on the link's virtual clock.

#include "shell/window_ui_hooks.h"
#include "sim/factory_memory.h"
#include "sim/pty_server.h"
#include "sim/sim_link.h"
#include "support/device_rig.h"
#include "named_control.h"
#include "window_fixture.h"

#include <QPushButton>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace nv::test {

class UnitWindowFixture : public WindowFixture {
protected:
    void SetUp() override {
        // The window's port resolves COM 1 through the ports folder under here.
        setenv("XDG_CONFIG_HOME", config.str().c_str(), 1);
        std::filesystem::create_directories(portsFolder());
        WindowFixture::SetUp();
        shortenWaits(*window);
    }
    void TearDown() override {
        window.reset();
        server.reset();
        unsetenv("XDG_CONFIG_HOME");
    }

    std::filesystem::path portsFolder() const { return config.path() / "nv820-zeda" / "ports"; }

    void startUnit(sim::Faults faults = {}, bool blank = false) {
        server = std::make_unique<sim::PtyServer>(sim::SimulatedUnit(sim::factoryMemory(blank), std::move(faults)));
        server->start();
        std::filesystem::create_symlink(server->slavePath(), portsFolder() / "COM1");
    }
    std::vector<Byte> unitBytes(std::uint32_t address, std::size_t count) {
        return server->withUnit([&](sim::SimulatedUnit& u) {
            const auto b = u.memory().read(address, count);
            return std::vector<Byte>(b.begin(), b.end());
        });
    }
    unsigned requestCount() {
        return server->withUnit([](sim::SimulatedUnit& u) { return u.requestCount(); });
    }

    // A fresh window whose link is the simulated unit itself; the window's
    // sleeps pass on the link's clock.
    void openWindowOnSimulatedUnit(sim::Faults faults) {
        window.reset();
        memoryLine = nullptr;
        window = std::make_unique<TForm1>(prompter, nullptr, [this, faults] {
            sim::SimLinkOptions paced;
            paced.paceLineRate = true;
            auto line = std::make_unique<sim::SimLink>(sim::SimulatedUnit(sim::factoryMemory(false), faults), paced);
            memoryLine = line.get();
            return line;
        });
        show();
        window->windowUiHooks().setSleeper([this](int ms) {
            if (memoryLine != nullptr) memoryLine->advance(std::chrono::milliseconds(ms));
        });
    }

    static void shortenWaits(TForm1& w) {
        w.windowUiHooks().setSleeper([](int ms) { QuickSleepHooks::shortSleep(ms); });
    }

    // The Connection dialog takes the focus while it is up; give it back, as
    // closing it does for a user.
    void link(TForm1& w) {
        named<QPushButton>(w, "btnLink")->click();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    ScratchFolder config;
    std::unique_ptr<sim::PtyServer> server;
    sim::SimLink* memoryLine = nullptr;   // owned by the window
};

} // namespace nv::test
