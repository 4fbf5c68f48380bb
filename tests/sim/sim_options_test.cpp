/*
 * Checks parseSimOptions and simUsage. It covers the defaults for an empty argument list and shows
 * that each option, given as a separate value or after an equals sign, sets its SimOptions field.
 * It also shows that unusable input throws std::invalid_argument and that the help text names
 * every option.
 */
#include "sim/sim_options.h"

#include <gtest/gtest.h>

#include <functional>

namespace nv::sim {
namespace {

// With no arguments there is no port or state file, line-rate pacing is on, receive pacing is off,
// and the listed faults are off.
TEST(SimOptions, DefaultsAreAHealthyPacedUnitOnNoPort) {
    const SimOptions o = parseSimOptions({});
    EXPECT_TRUE(o.portName.empty());
    EXPECT_TRUE(o.stateFile.empty());
    EXPECT_FALSE(o.blank);
    EXPECT_TRUE(o.paceLineRate);
    EXPECT_FALSE(o.paceReceive);
    EXPECT_FALSE(o.faults.silent);
    EXPECT_FALSE(o.faults.corruptReads);
    EXPECT_EQ(o.faults.vanishAfterRequests, 0u);
}

TEST(SimOptions, EveryOptionSetsWhatItSays) {
    struct Case {
        std::vector<std::string> args;
        std::function<bool(const SimOptions&)> holds;
    };
    // Each case pairs an argument list with a check on the result. The cases show port names
    // normalised to upper case and command names taken as words in any case or as numbers. They
    // also show a $ prefix accepted on a byte value, and --corrupt-offset turning on corruptReads
    // by itself.
    const Case cases[] = {
        {{"--port", "com12"}, [](auto& o) { return o.portName == "COM12"; }},
        {{"--port=COM1", "--ports-dir", "/x"}, [](auto& o) { return o.portName == "COM1" && o.portsFolder == "/x"; }},
        {{"--state", "u.bin", "--blank"}, [](auto& o) { return o.stateFile == "u.bin" && o.blank; }},
        {{"--no-pacing", "--pace-receive"}, [](auto& o) { return !o.paceLineRate && o.paceReceive; }},
        {{"--silent"}, [](auto& o) { return o.faults.silent; }},
        {{"--handshake-reply", "0x03"}, [](auto& o) { return o.faults.handshakeReply == 0x03; }},
        {{"--silent-from", "3"}, [](auto& o) { return o.faults.silentFromRequest == 3; }},
        {{"--silent-command", "read"}, [](auto& o) { return o.faults.silentCommand == 0x12; }},
        {{"--silent-command=0x10"}, [](auto& o) { return o.faults.silentCommand == 0x10; }},
        {{"--reject-request", "2"}, [](auto& o) { return o.faults.rejectRequest == 2; }},
        {{"--reject-command", "Write"}, [](auto& o) { return o.faults.rejectCommand == 0x11; }},
        {{"--corrupt-reads"}, [](auto& o) { return o.faults.corruptReads && o.faults.corruptOffset == 0; }},
        {{"--corrupt-offset", "7"}, [](auto& o) { return o.faults.corruptReads && o.faults.corruptOffset == 7; }},
        {{"--lose-byte", "0"}, [](auto& o) { return o.faults.loseByteAt == 0u; }},
        {{"--extra-bytes", "5", "--extra-byte-value", "$03", "--extra-after"},
         [](auto& o) { return o.faults.extraBytes == 5 && o.faults.extraByteValue == 3 && o.faults.extraBytesAfter; }},
        {{"--answer-delay", "250", "--byte-delay", "2"},
         [](auto& o) { return o.faults.answerDelayMs == 250 && o.faults.byteDelayMs == 2; }},
        {{"--model-name", "NV820"}, [](auto& o) { return o.faults.modelName == "NV820"; }},
        {{"--old-model", "--bad-config-sum", "--dizi-model-zero"},
         [](auto& o) { return o.faults.oldModel && o.faults.badConfigSum && o.faults.diziModelZero; }},
        {{"--vanish-after", "4"}, [](auto& o) { return o.faults.vanishAfterRequests == 4; }},
        {{"-h"}, [](auto& o) { return o.help; }},
        {{"--version"}, [](auto& o) { return o.version; }},
    };
    // Printing the argument list with a failure tells which case broke, since all cases share this
    // line.
    for (const Case& c : cases) EXPECT_TRUE(c.holds(parseSimOptions(c.args))) << ::testing::PrintToString(c.args);
}

TEST(SimOptions, RefusesWhatItCannotUse) {
    // COM0, COM17, a leading zero and a device path are refused as ports. A ports folder without a
    // port, a zero or negative count, a byte value of 256, an unknown command name, a non-number
    // and a value on a plain flag all throw.
    const std::vector<std::string> cases[] = {
        {"--bogus"},
        {"--port"},                       // value missing
        {"--port", "COM0"},
        {"--port", "COM17"},
        {"--port", "COM01"},
        {"--port", "/dev/ttyS0"},
        {"--ports-dir", "/x"},            // without a port to put there
        {"--silent-from", "0"},
        {"--reject-request", "-1"},
        {"--reject-command", "format"},
        {"--extra-byte-value", "256"},
        {"--answer-delay", "soon"},
        {"--silent=yes"},
    };
    for (const auto& args : cases)
        EXPECT_THROW(parseSimOptions(args), std::invalid_argument) << ::testing::PrintToString(args);
}

TEST(SimOptions, HelpNamesEveryOption) {
    const std::string usage = simUsage();
    // The trailing space on --silent keeps the search from being satisfied by --silent-from or
    // --silent-command when the plain flag is missing.
    for (const char* option :
         {"--port", "--ports-dir", "--state", "--blank", "--no-pacing", "--pace-receive", "--handshake-reply", "--silent ",
          "--silent-from", "--silent-command", "--reject-request", "--reject-command", "--corrupt-reads",
          "--corrupt-offset", "--lose-byte", "--extra-bytes", "--extra-byte-value", "--extra-after",
          "--answer-delay", "--byte-delay", "--model-name", "--old-model", "--bad-config-sum",
          "--dizi-model-zero", "--vanish-after", "--version", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

} // namespace
} // namespace nv::sim
