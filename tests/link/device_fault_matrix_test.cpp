// Every device operation against every way the unit can misbehave, at every
// request: the operation ends (never hangs), never crashes, never reports
// success after a failure, and leaves the commands usable. Where it does
// report success, what it claims is true: the unit holds what Write sent, the
// image holds what the unit sent.

#include "support/device_link_rig.h"
#include "link/image_programming.h"
#include "support/s_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace nv::test {
namespace {

enum class Operation { Identify, Write, Read, WriteImage };
enum class Expect { Success, Failure, Either };

// Framed requests each operation sends when all goes well.
constexpr unsigned requestsOf(Operation op) {
    switch (op) {
    case Operation::Identify: return 4;  // connect, model record, config, firmware
    case Operation::Write: return 8;     // connect, erase, 3 x (write, read back)
    case Operation::Read: return 5;      // connect, config, database, model record, firmware
    case Operation::WriteImage: return 8;  // connect, erase, 3 x write, 3 x read back
    }
    return 0;
}

const char* nameOf(Operation op) {
    switch (op) {
    case Operation::Identify: return "Identify";
    case Operation::Write: return "Write";
    case Operation::Read: return "Read";
    case Operation::WriteImage: return "WriteImage";
    }
    return "";
}

struct Row {
    Operation op;
    std::string fault;
    sim::Faults faults;
    Expect expect;
};

std::vector<Row> matrix() {
    std::vector<Row> rows;
    for (Operation op : {Operation::Identify, Operation::Write, Operation::Read}) {
        const unsigned n = requestsOf(op);
        const auto add = [&](std::string fault, sim::Faults f, Expect e) {
            rows.push_back({op, std::string(nameOf(op)) + "_" + fault, f, e});
        };
        for (unsigned k = 1; k <= n; ++k) {
            sim::Faults silent;
            silent.silentFromRequest = k;
            add("SilentFromRequest" + std::to_string(k), silent, Expect::Failure);
            sim::Faults reject;
            reject.rejectRequest = k;
            // Identify tries a refused connect once more.
            const bool retried = op == Operation::Identify && k == 1;
            add("RejectRequest" + std::to_string(k), reject, retried ? Expect::Success : Expect::Failure);
            if (k < n) {
                sim::Faults vanish;
                vanish.vanishAfterRequests = k;
                add("VanishAfterRequest" + std::to_string(k), vanish, Expect::Failure);
            }
        }
        sim::Faults silent;
        silent.silent = true;
        add("SilentAltogether", silent, Expect::Failure);
        for (std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{30}}) {
            sim::Faults lose;
            lose.loseByteAt = at;
            add("LoseByteAt" + std::to_string(at), lose, Expect::Failure);
        }
        sim::Faults noiseBefore;
        noiseBefore.extraBytes = 2;
        add("ExtraBytesBefore", noiseBefore, Expect::Failure);
        for (std::uint8_t framing : {std::uint8_t{0x03}, std::uint8_t{0x1B}, std::uint8_t{0x02}}) {
            // Noise that looks like the frame's own ETX, escape or STX.
            sim::Faults framingNoise;
            framingNoise.extraBytes = 3;
            framingNoise.extraByteValue = framing;
            add("FramingByteNoiseBefore" + std::to_string(framing), framingNoise, Expect::Failure);
        }
        sim::Faults noiseAfter;
        noiseAfter.extraBytes = 2;
        noiseAfter.extraBytesAfter = true;
        add("ExtraBytesAfter", noiseAfter, Expect::Either);
        sim::Faults corrupt;
        corrupt.corruptReads = true;
        // Memory that returns a wrong byte cannot be told from the truth by a
        // plain read; Write's comparison and Identify's sum catch it.
        add("CorruptReads", corrupt, op == Operation::Read ? Expect::Either : Expect::Failure);
        sim::Faults slow;
        slow.answerDelayMs = 20;
        add("SlowButInTime", slow, Expect::Success);
    }

    // The S29 image goes the way of Write's blocks; a few faults show it ends the same.
    const auto image = [&](std::string fault, sim::Faults f, Expect e) {
        rows.push_back({Operation::WriteImage, "WriteImage_" + fault, f, e});
    };
    sim::Faults rejectChunk;
    rejectChunk.rejectRequest = 4;
    image("RejectRequest4", rejectChunk, Expect::Failure);
    sim::Faults silentReadBack;
    silentReadBack.silentFromRequest = 7;
    image("SilentFromRequest7", silentReadBack, Expect::Failure);
    sim::Faults lose;
    lose.loseByteAt = 30;
    image("LoseByteAt30", lose, Expect::Failure);
    sim::Faults corrupt;
    corrupt.corruptReads = true;
    image("CorruptReads", corrupt, Expect::Failure);
    sim::Faults slow;
    slow.answerDelayMs = 20;
    image("SlowButInTime", slow, Expect::Success);
    return rows;
}

void PrintTo(const Row& row, std::ostream* out) { *out << row.fault; }

// A write that failed once the unit was asked to erase says so last, in the
// status bar and in a box: what the unit may hold (after a read-back
// mismatch too).
void expectWriteFailureTold(DeviceLinkRig& rig, bool succeeded) {
    if (succeeded || !rig.hooks.sawStatus(msg::kErasing)) return;
    EXPECT_EQ(rig.hooks.lastStatus(), msg::kWriteFailedStatus);
    ASSERT_FALSE(rig.hooks.boxes.empty());
    const std::string& last = rig.hooks.boxes.back().text;
    EXPECT_TRUE(last == msg::kEraseFailed || last == msg::kWriteFailedAfterErase ||
                last == msg::kWriteFailedAfterConfig || last == msg::kWriteFailedAfterDatabase ||
                last == msg::kConfigReadBackDiffers || last == msg::kDatabaseReadBackDiffers ||
                last == msg::kModelRecordReadBackDiffers ||
                last == msg::kImageEraseFailed || last == msg::kImageWritePartlyDone)
        << last;
}

class DeviceFaultMatrix : public ::testing::TestWithParam<Row> {};

TEST_P(DeviceFaultMatrix, EndsCleanlyAndTellsTheTruth) {
    const Row& row = GetParam();
    DeviceLinkRig rig(row.faults);
    rig.image.buildStartupImage();
    rig.image.setConfigByte(cfg::kLedMode, 3);  // differs from what the unit holds
    const UnitImage before = rig.image;
    const auto unitConfigBefore = rig.unitBytes(kConfigAddress, kBlockSize);

    bool succeeded = false;
    std::string successText;
    switch (row.op) {
    case Operation::Identify: {
        rig.attempts.onShow();
        const AttemptResult result = rig.attempts.onTick();
        rig.attempts.onClose();
        successText = msg::kConnectionSuccess;
        succeeded = rig.hooks.sawMessage(successText);
        if (result == AttemptResult::TryAgain) {
            // No answer to the handshake: the dialog tries again, saying nothing yet.
            EXPECT_TRUE(rig.hooks.boxes.empty());
            EXPECT_FALSE(rig.window.readEnabled.has_value());
        } else {
            EXPECT_EQ(rig.window.writeEnabled, true);
            EXPECT_EQ(rig.window.readEnabled, succeeded);
        }
        if (succeeded) {
            EXPECT_EQ(rig.window.versionCaption, "1.05");
        } else {
            EXPECT_EQ(result == AttemptResult::Finished, rig.hooks.sawMessage(msg::kInitiationFail));
            EXPECT_EQ(rig.image.workingConfig, before.workingConfig);
        }
        EXPECT_FALSE(rig.port.IsOpen());
        break;
    }
    case Operation::Write: {
        rig.transfer.WriteDevice();
        successText = msg::kTransmitSuccess;
        succeeded = rig.hooks.sawMessage(successText);
        EXPECT_EQ(rig.window.writeEnabled, true);
        if (succeeded) {
            EXPECT_EQ(rig.unitBytes(kConfigAddress, kBlockSize), bytesOf(rig.image.configImage));
            EXPECT_EQ(rig.unitBytes(kDatabaseAddress, kBlockSize), bytesOf(rig.image.databaseImage));
            EXPECT_EQ(rig.unitBytes(kModelRecordAddress, kModelRecordSize), bytesOf(rig.image.modelImage));
            EXPECT_EQ(rig.window.resetEnabled, true);
        } else {
            EXPECT_FALSE(rig.window.resetEnabled.value_or(false));
        }
        expectWriteFailureTold(rig, succeeded);
        break;
    }
    case Operation::Read: {
        rig.transfer.ReadDevice();
        successText = msg::kReadSuccess;
        succeeded = rig.hooks.sawMessage(successText);
        EXPECT_EQ(rig.window.readEnabled, true);
        EXPECT_FALSE(rig.port.IsOpen());
        if (succeeded) {
            EXPECT_EQ(rig.window.refreshes, 1);
            if (!row.faults.corruptReads) {
                EXPECT_EQ(bytesOf(rig.image.configImage), unitConfigBefore);
            }
        } else {
            EXPECT_EQ(rig.window.refreshes, 0);
            EXPECT_EQ(rig.image.workingConfig, before.workingConfig);
            EXPECT_EQ(rig.image.configImage, before.configImage);
            EXPECT_EQ(rig.image.databaseImage, before.databaseImage);
            EXPECT_EQ(rig.image.modelImage, before.modelImage);
        }
        break;
    }
    case Operation::WriteImage: {
        // Data in chunks 0 and 7; the last chunk holds the sum.
        ProgramImage s29;
        parseImageText(imageFileText({s2Record(0xE0000, {1, 2, 3}), s2Record(0xE3800, {4})}), s29);
        ImageProgramming(rig.connection, rig.transfer).WriteImage(s29, "image.s29");
        successText = msg::kTransmitSuccess;
        succeeded = rig.hooks.sawMessage(successText);
        EXPECT_EQ(rig.window.writeEnabled, true);
        EXPECT_FALSE(rig.window.resetEnabled.has_value());
        if (succeeded) {
            EXPECT_EQ(rig.unitBytes(kS29ImageAddress, kS29ImageSize), bytesOf(s29.bytes));
        }
        // Open only after a read-back that did not match.
        const bool readError = std::any_of(rig.hooks.boxes.begin(), rig.hooks.boxes.end(),
                                           [](const auto& box) { return box.text.starts_with("Read Error!"); });
        EXPECT_EQ(rig.port.IsOpen(), readError);
        expectWriteFailureTold(rig, succeeded);
        break;
    }
    }

    // A write that did not succeed may have left the unit erased or half
    // written: the user is always told.
    if (!succeeded && (row.op == Operation::Write || row.op == Operation::WriteImage)) {
        EXPECT_FALSE(rig.hooks.boxes.empty());
    }
    if (row.expect == Expect::Success) {
        EXPECT_TRUE(succeeded);
    } else if (row.expect == Expect::Failure) {
        EXPECT_FALSE(succeeded);
    }
    // A success message is the last word, and the only one but the warnings
    // a good read may carry.
    if (succeeded) {
        ASSERT_FALSE(rig.hooks.boxes.empty());
        EXPECT_EQ(rig.hooks.boxes.back().text, successText);
        for (const RecordedBox& box : rig.hooks.boxes)
            EXPECT_TRUE(box.text == successText || box.icon == BoxIcon::Exclamation) << box.text;
    }
    // The result a caller acts on agrees with what the person was told.
    if (row.op != Operation::Identify) {
        EXPECT_EQ(rig.connection.lastResult().ok(), succeeded) << resultKindName(rig.connection.lastResult().kind);
    }
    EXPECT_FALSE(rig.frames.fastPoll());
    EXPECT_FALSE(rig.connection.busy());
}

struct KindCase {
    const char* name;
    Operation op;
    sim::Faults faults;
    DeviceResultKind kind;
    std::uint8_t command;   // for a refusal
    std::uint32_t address;  // for a refusal or a read-back
    bool unitChanged;
    bool blankUnit = false;
};

sim::Faults with(void (*set)(sim::Faults&)) {
    sim::Faults f;
    set(f);
    return f;
}

void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

class DeviceResultKinds : public ::testing::TestWithParam<KindCase> {};

// Each failure is told by its kind, so a caller need not guess from what is left behind.
TEST_P(DeviceResultKinds, NameWhatHappened) {
    const KindCase& c = GetParam();
    DeviceLinkRig rig(c.faults, c.blankUnit);
    rig.image.buildStartupImage();
    if (c.op == Operation::Write) rig.transfer.WriteDevice();
    if (c.op == Operation::Read) rig.transfer.ReadDevice();
    if (c.op == Operation::Identify) rig.connection.Identify();
    const DeviceResult& r = rig.connection.lastResult();
    EXPECT_EQ(resultKindName(r.kind), std::string(resultKindName(c.kind)));
    if (c.kind == DeviceResultKind::Refused) {
        EXPECT_EQ(requestName(r.command), requestName(c.command));
    }
    if (c.kind == DeviceResultKind::Refused || c.kind == DeviceResultKind::ReadBackDiffers) {
        EXPECT_EQ(r.address, c.address);
    }
    EXPECT_EQ(r.unitChanged, c.unitChanged);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DeviceResultKinds,
    ::testing::Values(
        KindCase{"WriteErase", Operation::Write, with([](sim::Faults& f) { f.rejectCommand = cmd::kErase; }),
                 DeviceResultKind::Refused, cmd::kErase, kDatabaseAddress, true},
        KindCase{"WriteSilent", Operation::Write, with([](sim::Faults& f) { f.silent = true; }),
                 DeviceResultKind::NoAnswer, 0, 0, false},
        KindCase{"WriteCorrupt", Operation::Write, with([](sim::Faults& f) { f.corruptReads = true; }),
                 DeviceResultKind::ReadBackDiffers, 0, kConfigAddress, true},
        KindCase{"WriteDamaged", Operation::Write, with([](sim::Faults& f) { f.loseByteAt = 30; }),
                 DeviceResultKind::Damaged, 0, kConfigAddress, true},
        KindCase{"WriteVanishes", Operation::Write, with([](sim::Faults& f) { f.vanishAfterRequests = 3; }),
                 DeviceResultKind::PortLost, 0, 0, true},
        KindCase{"ReadBlank", Operation::Read, sim::Faults{}, DeviceResultKind::NoConfiguration, 0, 0, false, true},
        KindCase{"IdentifyOld", Operation::Identify, with([](sim::Faults& f) { f.oldModel = true; }),
                 DeviceResultKind::OldModel, 0, 0, false},
        KindCase{"IdentifyOther", Operation::Identify, with([](sim::Faults& f) { f.modelName = "NV999"; }),
                 DeviceResultKind::WrongModel, 0, 0, false},
        KindCase{"IdentifySum", Operation::Identify, with([](sim::Faults& f) { f.badConfigSum = true; }),
                 DeviceResultKind::RecordSumMismatch, 0, 0, false}),
    [](const ::testing::TestParamInfo<KindCase>& c) { return std::string(c.param.name); });

INSTANTIATE_TEST_SUITE_P(Faults, DeviceFaultMatrix, ::testing::ValuesIn(matrix()),
                         [](const ::testing::TestParamInfo<Row>& row) { return row.param.fault; });

} // namespace
} // namespace nv::test
