// Finding and identifying the unit, the attempt series of the Connection
// dialog, and the reset, against the simulated unit. Opening the port is
// tested end to end, on a pseudo-terminal; the rest on the in-memory line.

#include "comm_port_pty.h"
#include "link/serial_devices.h"
#include "support/device_link_rig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>

namespace nv::test {
namespace {

// The minor byte is printed as a two-digit decimal, so 0x50 (80) gives "1.80" and 0x05 gives "05";
// only the unset pairs 0xFF/0xFF and 0x00/0x00 give a blank caption, while 0xFF/0x00 is still
// shown as "255.00".
TEST(FirmwareCaption, FormatsMajorDotTwoDigitMinorAndBlanksUnsetVersions) {
    struct Case { Byte major, minor; const char* caption; };
    const Case cases[] = {
        {0x01, 0x05, "1.05"}, {0x01, 0x50, "1.80"}, {0x0A, 0x00, "10.00"}, {0x00, 0x07, "0.07"},
        {0xFF, 0xFF, ""},     {0x00, 0x00, ""},     {0xFF, 0x00, "255.00"},
    };
    // The int casts make a failing case print its bytes as numbers instead of raw characters.
    for (const Case& c : cases) EXPECT_EQ(firmwareCaption(c.major, c.minor), c.caption) << int(c.major) << "." << int(c.minor);
}

TEST(Connect, OpensTheChosenComEntryAndLeavesThePortOpen) {
    PtyDeviceLinkRig rig;
    rig.ports.linkPort("COM12", rig.server.slavePath());
    rig.ports.linkPort("COM1", "/nonexistent/tty");
    // Index 11 is the twelfth entry, COM12, as the PortName check confirms; COM1 leads nowhere, so
    // an empty box list also shows that no other entry was tried.
    rig.window.portIndex = 11;
    ASSERT_TRUE(rig.connection.Connect());
    EXPECT_TRUE(rig.port.IsOpen());
    EXPECT_EQ(rig.port.PortName(), "COM12");
    // 19200 baud with two stop bits is the framing-2 line the unit is opened with.
    EXPECT_EQ(rig.port.BaudRate(), 19200u);
    EXPECT_EQ(rig.port.StopBits(), 2);
    EXPECT_TRUE(rig.hooks.boxes.empty());
}

TEST(Connect, SilentUnitFailsWithoutAMessageAndClosesThePort) {
    sim::Faults silent;
    silent.silent = true;
    DeviceLinkRig rig(silent);
    EXPECT_FALSE(rig.connection.Connect());
    EXPECT_FALSE(rig.port.IsOpen());
    // A silent unit must leave fast polling off as well as the port closed, and must not produce a
    // message box.
    EXPECT_FALSE(rig.frames.fastPoll());
    EXPECT_TRUE(rig.hooks.boxes.empty());
}

TEST(Connect, PortHeldElsewhereOrMissingIsReportedAndNothingSent) {
    PtyDeviceLinkRig rig;
    // Another program holds the port.
    TCommPort other(rig.ports.str());
    // While this second port holds the device, the rig's own Connect must fail with the bare
    // in-use text, which is the first expected message.
    other.OpenWith(19200, "COM1", 2);
    EXPECT_FALSE(rig.connection.Connect());
    other.Close();
    // Both raise the open error code 8, which carries the in-use text; where
    // no device stands behind the name, the reason follows.
    const std::string gone = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1ABC-if00-port0";
    rig.ports.linkPort("COM1", gone);
    EXPECT_FALSE(rig.connection.Connect());
    // portOpenFailed separates a refused open from a unit that did not answer.
    EXPECT_TRUE(rig.connection.portOpenFailed());
    rig.ports.linkPort("COM1", "/nonexistent/tty");
    EXPECT_FALSE(rig.connection.Connect());
    const std::string inUse = msg::kOpenPortInUse;
    // Each failure adds its reason after a blank line: a held port adds nothing, a link to a
    // missing device adds "not plugged in", and a link to a nonexistent path adds "leads nowhere".
    EXPECT_EQ(rig.hooks.messageTexts(),
              (std::vector<std::string>{inUse, inUse + "\n\nCOM 1: not plugged in (" + gone + ")",
                                        inUse + "\n\nCOM 1: the ports-folder link leads nowhere (/nonexistent/tty)"}));
    EXPECT_EQ(rig.hooks.boxes[0].caption, kAppTitle);
    // None of the three failures may send a single byte to the unit.
    EXPECT_EQ(rig.requestCount(), 0u);

    // A file that is no serial device opens but takes no line settings.
    rig.hooks.boxes.clear();
    // The box list was cleared just before, so the next check sees only the plain-file message.
    const auto notATty = rig.ports.path() / "plain-file";
    { std::ofstream(notATty) << "x"; }
    rig.ports.linkPort("COM1", notATty.string());
    EXPECT_FALSE(rig.connection.Connect());
    // This open succeeded and only the line settings failed, so the text is kOpenPortFailed rather
    // than the in-use text.
    EXPECT_EQ(rig.hooks.messageTexts(),
              std::vector<std::string>{std::string(msg::kOpenPortFailed) + "\n\nCOM 1: the ports-folder link leads to " +
                                       notATty.string() + ", which is no serial device"});
    EXPECT_FALSE(rig.port.IsOpen());
}

// The unit was never asked: Write and Read say why the port did not open,
// and not that the board was not found.
TEST(Connect, WriteAndReadStopAtAPortThatDidNotOpen) {
    PtyDeviceLinkRig rig;
    // Building a startup image gives WriteDevice an image to send, so the write gets as far as
    // opening the port.
    rig.image.buildStartupImage();
    rig.ports.linkPort("COM1", "/dev/serial/by-id/usb-Prolific_gone-if00-port0");
    rig.transfer.WriteDevice();
    rig.transfer.ReadDevice();
    // There is one box for WriteDevice and one for ReadDevice, and each must begin with the open
    // error, not the board-not-found text.
    ASSERT_EQ(rig.hooks.boxes.size(), 2u);
    for (const auto& box : rig.hooks.boxes) EXPECT_TRUE(box.text.starts_with(msg::kOpenPortInUse)) << box.text;
    EXPECT_FALSE(rig.hooks.sawStatus(msg::kError));
    // Both buttons stay enabled, since the cause was the port and not the unit.
    EXPECT_EQ(rig.window.writeEnabled, true);
    EXPECT_EQ(rig.window.readEnabled, true);
    EXPECT_EQ(rig.requestCount(), 0u);
}

TEST(Handshake, AnsweredByTheUnitAndFailsOnAClosedPortOrSilence) {
    DeviceLinkRig rig;
    // On a closed port Handshake must return false rather than throw.
    EXPECT_FALSE(rig.connection.Handshake());  // port not open yet
    ASSERT_TRUE(rig.connection.openPort());
    EXPECT_TRUE(rig.connection.Handshake());
    sim::Faults silent;
    silent.silent = true;
    // Setting faults on a running rig turns the simulator silent mid-session; the handshake then
    // fails quietly, with no box.
    rig.setFaults(silent);
    EXPECT_FALSE(rig.connection.Handshake());
    EXPECT_TRUE(rig.hooks.boxes.empty());
}

TEST(Handshake, AcceptsEtxAsAnswerAndRefusesAnyOtherByte) {
    struct Case { std::uint8_t answer; bool accepted; };
    // Only 0x06 and 0x03 count as answers; 0x15 and 0x00 are refused.
    for (const Case c : {Case{0x06, true}, Case{0x03, true}, Case{0x15, false}, Case{0x00, false}}) {
        MemoryLink line;
        DeviceOperations<RecordingUiHooks> rig(line);
        ASSERT_TRUE(rig.connection.openPort());
        // The answer follows the handshake byte, as the unit's would.
        line.onWrite = [&](std::span<const std::uint8_t>) { line.feedAt(line.now() + std::chrono::milliseconds(3), std::span(&c.answer, 1)); };
        EXPECT_EQ(rig.connection.Handshake(), c.accepted) << int(c.answer);
        // The handshake writes exactly the single byte 0x0E, nothing else.
        EXPECT_EQ(line.takeWritten(), std::vector<std::uint8_t>{0x0E});
    }
}

// ---- Identify ---------------------------------------------------------------

TEST(Identify, ProgrammedUnitPassesAndItsFirmwareVersionIsShown) {
    DeviceLinkRig rig;
    // A copy of the whole config lets the test prove that only the two firmware bytes changed.
    const auto configBefore = rig.image.workingConfig;
    ASSERT_TRUE(rig.connection.Identify());
    EXPECT_EQ(rig.window.versionCaption, "1.05");
    EXPECT_EQ(rig.image.configByte(cfg::kFirmwareMajor), 1);
    EXPECT_EQ(rig.image.configByte(cfg::kFirmwareMinor), 5);
    // Nothing else of the image changes.
    auto expected = configBefore;
    expected[cfg::kFirmwareMajor] = 1;
    expected[cfg::kFirmwareMinor] = 5;
    EXPECT_EQ(rig.image.workingConfig, expected);
    // Identify closes the port it opened, whether or not it passes.
    EXPECT_FALSE(rig.port.IsOpen());
    EXPECT_TRUE(rig.hooks.boxes.empty());
    // Two read statuses, then three ready statuses, are recorded in this order.
    EXPECT_EQ(rig.hooks.statusTexts,
              (std::vector<std::string>{" Read ......", " Read ......", " Ready", " Ready", " Ready"}));
}

TEST(Identify, UnprogrammedUnitPassesWithoutModelChecks) {
    // A blank unit skips the model record checks but still has its version read.
    DeviceLinkRig rig({}, /*blankUnit=*/true);
    ASSERT_TRUE(rig.connection.Identify());
    EXPECT_EQ(rig.window.versionCaption, "1.05");
    EXPECT_TRUE(rig.hooks.boxes.empty());
}

// Model record contents and what identification makes of them.
TEST(Identify, ModelRecordChecks) {
    struct Case {
        const char* name;
        sim::Faults faults;
        bool passes;
        std::string message;
    };
    sim::Faults badSum;
    badSum.badConfigSum = true;
    sim::Faults nv820;
    nv820.modelName = "NV820";
    sim::Faults padded;
    padded.modelName = "NV820Dizi     ";
    sim::Faults leadingBlank;
    leadingBlank.modelName = " NV820Dizi";
    sim::Faults codePage;
    // The expected message shows these bytes as U+20AC and U+00C5, so the model name is converted
    // from the unit's code page before it is shown.
    codePage.modelName = "NV\x80\xC5";  // the unit's bytes, in its code page
    // A model name with trailing or leading blanks still passes, so the name is compared without
    // its surrounding blanks.
    const Case cases[] = {
        {"bad sum", badSum, false, msg::kEepromDataError},
        {"other model", nv820, false, "This model is not NV820Dizi. This model is NV820"},
        {"name padded with blanks", padded, true, ""},
        {"name after a blank", leadingBlank, true, ""},
        {"name in the unit's code page", codePage, false, "This model is not NV820Dizi. This model is NV\u20AC\u00C5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceLinkRig rig(c.faults);
        EXPECT_EQ(rig.connection.Identify(), c.passes);
        EXPECT_FALSE(rig.port.IsOpen());
        EXPECT_FALSE(rig.window.closed);
        if (c.passes) {
            EXPECT_TRUE(rig.hooks.boxes.empty());
        } else {
            EXPECT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{c.message});
            EXPECT_FALSE(rig.window.versionCaption.has_value());
            // On failure the firmware major byte stays 0xFF, so no version was stored.
            EXPECT_EQ(rig.image.configByte(cfg::kFirmwareMajor), 0xFF);
        }
    }
}

TEST(Identify, OldModelEndsTheProgramWithoutReadingTheVersion) {
    sim::Faults old;
    old.oldModel = true;
    DeviceLinkRig rig(old);
    EXPECT_FALSE(rig.connection.Identify());
    EXPECT_TRUE(rig.window.closed);
    // An old model closes the window and marks the program as ending, before any version is read.
    EXPECT_TRUE(rig.connection.programEnding());
    EXPECT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{msg::kOldModel});
    EXPECT_FALSE(rig.window.versionCaption.has_value());
    EXPECT_FALSE(rig.port.IsOpen());
}

TEST(Identify, SilentUnitReportsErrorStatusAfterTwoConnects) {
    sim::Faults silent;
    silent.silent = true;
    DeviceLinkRig rig(silent);
    EXPECT_FALSE(rig.connection.Identify());
    EXPECT_TRUE(rig.hooks.boxes.empty());
    EXPECT_TRUE(rig.hooks.sawStatus(msg::kError));
    EXPECT_EQ(rig.hooks.lastStatus(), msg::kReady);
    // Two requests reach the silent unit, one for each connect, before the error status; the
    // status then returns to ready.
    EXPECT_EQ(rig.requestCount(), 2u);
}

// ---- The Connection dialog's attempt series ---------------------------------

TEST(ConnectionAttempts, HandshakeThenIdentifyEnablesReadAndWrite) {
    DeviceLinkRig rig;
    rig.attempts.onShow();
    EXPECT_TRUE(rig.port.IsOpen());
    // A working unit finishes the series on the first tick.
    EXPECT_EQ(rig.attempts.onTick(), AttemptResult::Finished);
    rig.attempts.onClose();
    EXPECT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{msg::kConnectionSuccess});
    EXPECT_EQ(rig.window.writeEnabled, true);
    EXPECT_EQ(rig.window.readEnabled, true);
    // Success resets the attempt counter to zero, and onClose closes the port.
    EXPECT_EQ(rig.attempts.AttemptCounter, 0);
    EXPECT_FALSE(rig.port.IsOpen());
}

TEST(ConnectionAttempts, FailedIdentificationEnablesWriteOnly) {
    sim::Faults badSum;
    badSum.badConfigSum = true;
    DeviceLinkRig rig(badSum);
    rig.attempts.onShow();
    EXPECT_EQ(rig.attempts.onTick(), AttemptResult::Finished);
    EXPECT_EQ(rig.hooks.messageTexts(),
              (std::vector<std::string>{msg::kEepromDataError, msg::kInitiationFail}));
    EXPECT_EQ(rig.window.writeEnabled, true);
    EXPECT_EQ(rig.window.readEnabled, false);
}

TEST(ConnectionAttempts, OldModelEndsTheSeriesWithoutFurtherMessages) {
    sim::Faults old;
    old.oldModel = true;
    DeviceLinkRig rig(old);
    rig.attempts.onShow();
    EXPECT_EQ(rig.attempts.onTick(), AttemptResult::Finished);
    // An old model ends the series with its own message alone, and the window is closed.
    EXPECT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{msg::kOldModel});
    EXPECT_TRUE(rig.window.closed);
}

// A user without access to the device is told how to get it, after the
// open error's own text. Root may open anything, so the connect runs in a
// child that has given up root for "nobody".
TEST(Connect, ADeviceTheUserMayNotOpenGetsThePermissionAdvice) {
    // Only root can create a device that another user is not allowed to open.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a device another user may not open";
    PtyPair pty;
    // The slave becomes root-owned with mode 0600, so uid 65534 cannot open it.
    ASSERT_EQ(::chown(pty.slavePath().c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(pty.slavePath().c_str(), 0600), 0);
    ScratchFolder ports;
    ports.linkPort("COM1", pty.slavePath());
    TCommPort port(ports.str());
    DeviceOperations<QuickSleepHooks> rig(port);

    // Forking keeps root in the parent; only the child drops its rights.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Supplementary groups and the gid must be dropped before setuid, since after setuid they
        // can no longer be changed; exit code 2 marks this step failing.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        // The child reports through its exit code, because gtest assertions in a forked child
        // would not reach the parent's results.
        const bool refused = !rig.connection.Connect();
        const auto texts = rig.hooks.messageTexts();
        const bool told = texts.size() == 1 &&
                          texts[0] == std::string(msg::kOpenPortInUse) + "\n\n" + permissionAdvice(pty.slavePath());
        ::_exit(refused && told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The exit status tells the outcomes apart: 0 for refused with the advice, 1 for a wrong
    // outcome, 2 for failing to drop root.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not drop root; 1: not refused, or not with the advice";
}

// A port that cannot be opened makes every attempt fail at once, which lets
// the series be counted without waiting out handshakes.
TEST(ConnectionAttempts, CountCarriesAcrossShowingsUntilThirtyOneFailures) {
    // The link only knows COM9, so the selected COM1 fails at once on every tick.
    MemoryLink nowhere("COM9");   // COM1 leads nowhere
    DeviceOperations<RecordingUiHooks> rig(nowhere);
    ConnectionAttempts& attempts = rig.attempts;
    RecordingUiHooks& hooks = rig.hooks;
    RecordingDeviceWindow& window = rig.window;

    attempts.onShow();
    for (int i = 0; i < 10; ++i) ASSERT_EQ(attempts.onTick(), AttemptResult::TryAgain);
    attempts.onClose();  // cancelled
    // Cancelling keeps the count, so the next showing continues from 10.
    EXPECT_EQ(attempts.AttemptCounter, 10);

    attempts.onShow();
    int ticks = 0;
    while (attempts.onTick() == AttemptResult::TryAgain) ASSERT_LT(++ticks, 100);
    // 21 ticks here plus the 10 before make 31 failures, which ends the series.
    EXPECT_EQ(ticks + 1, 21);
    // Ending the series resets the counter to zero.
    EXPECT_EQ(attempts.AttemptCounter, 0);
    // A missing device is reported as the port being unavailable, like a held
    // one (what follows the text depends on this machine's /dev/ttyS0).
    const auto texts = hooks.messageTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_TRUE(texts[0].starts_with(msg::kOpenPortInUse));
    EXPECT_TRUE(texts[1].starts_with(msg::kOpenPortInUse));
    EXPECT_EQ(texts[2], msg::kConnectionFail);
    // After a failed series neither button's state is set at all.
    EXPECT_FALSE(window.writeEnabled.has_value());
    EXPECT_FALSE(window.readEnabled.has_value());
}

TEST(ConnectionAttempts, SilentUnitRetriesSilently) {
    sim::Faults silent;
    silent.silent = true;
    DeviceLinkRig rig(silent);
    rig.attempts.onShow();
    EXPECT_EQ(rig.attempts.onTick(), AttemptResult::TryAgain);
    // One silent attempt raises the counter to 1 and asks for another tick.
    EXPECT_EQ(rig.attempts.AttemptCounter, 1);
    EXPECT_TRUE(rig.hooks.boxes.empty());
    rig.attempts.onClose();
    EXPECT_FALSE(rig.port.IsOpen());
}

// ---- Reset ------------------------------------------------------------------

TEST(SendReset, SendsExactlyTheResetTextAndReportsTheAcknowledgement) {
    MemoryLink line;
    DeviceOperations<RecordingUiHooks> rig(line);
    Connection& connection = rig.connection;
    RecordingUiHooks& hooks = rig.hooks;
    RecordingDeviceWindow& window = rig.window;
    ByteLink& port = line;
    window.resetEnabled = true;
    ASSERT_TRUE(connection.openPort());
    // Each write is answered with 0x06 three milliseconds later, as an acknowledging unit would.
    line.onWrite = [&](std::span<const std::uint8_t>) { line.feedAt(line.now() + std::chrono::milliseconds(3), {0x06}); };

    connection.SendReset();

    // The reset sends exactly these ten bytes, with nothing before or after them.
    EXPECT_EQ(line.takeWritten(), (std::vector<std::uint8_t>{0x43, 0x56, 0x54, 0x58, 0x52, 0x45, 0x53, 0x54, 0x3D, 0x0D}));
    EXPECT_EQ(hooks.statusTexts, (std::vector<std::string>{msg::kResetSending, msg::kResetSuccess}));
    EXPECT_TRUE(hooks.boxes.empty());
    // Reset is disabled after a successful send, and the port stays open, unlike after Identify.
    EXPECT_EQ(window.resetEnabled, false);
    EXPECT_TRUE(port.IsOpen());
}

TEST(SendReset, NeverClaimsSuccessWhenNothingWasSentOrNothingCameBack) {
    {
        DeviceLinkRig rig;
        rig.window.resetEnabled = true;
        rig.connection.SendReset();  // port closed
        EXPECT_FALSE(rig.hooks.sawStatus(msg::kResetSuccess));
        // On a closed port the status ends in failure and the box says the unit is not connected.
        EXPECT_EQ(rig.hooks.lastStatus(), msg::kResetFailed);
        EXPECT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{msg::kResetNotConnected});
        EXPECT_EQ(rig.window.resetEnabled, false);
    }
    {
        sim::Faults silent;
        silent.silent = true;
        DeviceLinkRig rig(silent);
        ASSERT_TRUE(rig.connection.openPort());
        rig.connection.SendReset();
        EXPECT_FALSE(rig.hooks.sawStatus(msg::kResetSuccess));
        // A reset with no reply is reported as no answer, never as success.
        EXPECT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{msg::kResetNoAnswer});
    }
}

// The window holds Reset and Link back during a transfer; the operations
// themselves must not send into one either, whoever calls them.
TEST(SendReset, AndTheLinkAttemptsLeaveARunningTransferAlone) {
    MemoryLink line;
    DeviceOperations<RecordingUiHooks> rig(line);
    ASSERT_TRUE(rig.connection.openPort());
    line.takeWritten();
    rig.window.resetEnabled = true;
    {
        // The scope marks a transfer as running until the closing brace.
        Connection::BusyScope transfer(rig.connection);
        EXPECT_FALSE(rig.connection.SendReset());
        rig.attempts.onShow();
        // The attempt series ends on its first tick without touching the line.
        EXPECT_EQ(rig.attempts.onTick(), AttemptResult::Finished);
        rig.attempts.onClose();
        EXPECT_TRUE(line.takeWritten().empty());
        EXPECT_TRUE(line.IsOpen());
        EXPECT_TRUE(rig.hooks.statusTexts.empty());
        EXPECT_TRUE(rig.hooks.boxes.empty());
        // Reset stays enabled, because nothing was attempted that would disable it.
        EXPECT_TRUE(rig.window.resetEnabled);
    }
}

} // namespace
} // namespace nv::test
