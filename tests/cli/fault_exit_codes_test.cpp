// Every fault of the simulated unit ends a write or a read with its exit
// code and a message, never with a success.

#include "cli_rig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace nv::test {
namespace {

struct FaultCase {
    const char* name;
    sim::Faults faults;
    int writeCode;
    int readCode;
};

sim::Faults make(void (*set)(sim::Faults&)) {
    sim::Faults f;
    set(f);
    return f;
}

std::vector<FaultCase> faultCases() {
    return {
        {"silent", make([](sim::Faults& f) { f.silent = true; }), 3, 3},
        {"rejects_the_connect", make([](sim::Faults& f) { f.rejectCommand = 0x18; }), 1, 1},
        {"rejects_the_erase", make([](sim::Faults& f) { f.rejectCommand = 0x10; }), 1, 0},
        {"rejects_writes", make([](sim::Faults& f) { f.rejectCommand = 0x11; }), 1, 0},
        // A read answer is taken on trust: a wrong byte inside a whole answer
        // cannot be told from the unit's own.
        {"corrupts_reads", make([](sim::Faults& f) { f.corruptReads = true; }), 1, 0},
        {"silent_from_the_third_request", make([](sim::Faults& f) { f.silentFromRequest = 3; }), 3, 3},
        // The identification's first read arrives damaged: nothing was written.
        {"loses_a_byte", make([](sim::Faults& f) { f.loseByteAt = 5; }), 3, 3},
        {"vanishes", make([](sim::Faults& f) { f.vanishAfterRequests = 2; }), 3, 3},
        {"noise_before_answers", make([](sim::Faults& f) { f.extraBytes = 3; }), 3, 3},
        // Slower than any wait of the protocol. (A unit just slower than the
        // connect's short wait can have a late acknowledgement taken for the
        // next request's, as the protocol carries no check of which request
        // an acknowledgement answers; that ends in a read-back that differs.)
        {"slow_answers", make([](sim::Faults& f) { f.answerDelayMs = 6000; }), 3, 3},
        // The identification asks a refused connect once more, as the window's does.
        {"rejects_the_first_request", make([](sim::Faults& f) { f.rejectRequest = 1; }), 0, 0},
        // A unit the identification did not recognise is read, but written only with --repair.
        {"another_model_name", make([](sim::Faults& f) { f.modelName = "NV999"; }), 1, 0},
        {"old_nv820_flag", make([](sim::Faults& f) { f.diziModelZero = true; }), 0, 0},
    };
}

// A table file read from a healthy unit, for the faulty ones to be written.
class CliFaults : public ::testing::TestWithParam<FaultCase> {
protected:
    static void SetUpTestSuite() {
        s_folder = std::make_unique<ScratchFolder>();
        CliRig healthy;
        ASSERT_EQ(healthy.run({"read", "--port", "COM1", "-o", s_folder->file("unit.tbl")}).code, 0);
    }
    static void TearDownTestSuite() { s_folder.reset(); }
    static std::string table() { return s_folder->file("unit.tbl"); }
    static inline std::unique_ptr<ScratchFolder> s_folder;
};

TEST_P(CliFaults, WriteGivesTheFaultsExitCodeAndSaysWhy) {
    const FaultCase& c = GetParam();
    CliRig rig({c.faults});

    // Three handshakes, not the window's 31, keep a silent unit's case short.
    const CliRun r = rig.run({"--attempts", "3", "write", "--no-backup", "--port", "COM1", table()});
    EXPECT_EQ(r.code, c.writeCode) << r.out << r.err;
    EXPECT_EQ(r.out.find("FAILED") != std::string::npos, c.writeCode != 0) << r.out;
}

TEST_P(CliFaults, ReadGivesTheFaultsExitCodeAndWritesNoFileOnFailure) {
    const FaultCase& c = GetParam();
    CliRig rig({c.faults});
    const std::string output = rig.file("read.tbl");
    const CliRun r = rig.run({"--attempts", "3", "read", "--port", "COM1", "-o", output});
    EXPECT_EQ(r.code, c.readCode) << r.err;
    EXPECT_EQ(std::filesystem::exists(output), c.readCode == 0) << r.err;
    if (c.readCode != 0) {
        EXPECT_NE(r.err.find("failed"), std::string::npos) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, CliFaults, ::testing::ValuesIn(faultCases()),
                         [](const ::testing::TestParamInfo<FaultCase>& row) { return std::string(row.param.name); });

TEST(CliFaultsModel, IdentifyRefusesAnOldModelAnotherModelAndABadSumWithExitOne) {
    for (const auto set : {+[](sim::Faults& f) { f.oldModel = true; }, +[](sim::Faults& f) { f.badConfigSum = true; },
                           +[](sim::Faults& f) { f.modelName = "NV999"; }}) {
        sim::Faults faults;
        set(faults);
        CliRig rig({faults});
        const CliRun r = rig.run({"identify", "--port", "COM1"});
        EXPECT_EQ(r.code, 1) << r.out << r.err;
    }
}

TEST(CliFaultsModel, WriteRefusesAnOldModelAndLeavesItsMemoryAlone) {
    CliRig good;
    const std::string table = good.file("unit.tbl");
    ASSERT_EQ(good.run({"read", "--port", "COM1", "-o", table}).code, 0);
    sim::Faults old;
    old.oldModel = true;
    CliRig rig({old});
    const auto before = rig.unitBytes(0, 0x90000, 0x10000);
    const CliRun r = rig.run({"write", "--no-backup", "--port", "COM1", table});
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("NV800"), std::string::npos) << r.out;
    EXPECT_EQ(rig.unitBytes(0, 0x90000, 0x10000), before);
}

} // namespace
} // namespace nv::test
