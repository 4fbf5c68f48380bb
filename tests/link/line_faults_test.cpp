// Every device operation on lines that fail the way serial lines do: one
// that never answers, one whose every call fails, one that answers with
// noise (long or short), and one that gives out part-way through a Write,
// at every byte of it. Whatever the line does, the operation ends, raises
// nothing, never claims success, and leaves the port closed and the image
// as it was.

#include "link/image_programming.h"
#include "support/device_link_rig.h"
#include "support/s_records.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace nv::test {
namespace {

// Opens, then fails every call as a pulled adapter does.
class FailingLink : public MemoryLink {
public:
    void OpenWith(std::uint32_t rate, const std::string& name, int framing) override {
        MemoryLink::OpenWith(rate, name, framing);
        hangUp();
    }
};

// Answers every write with `count` bytes of noise.
class GarbageLink : public MemoryLink {
public:
    explicit GarbageLink(std::size_t count) : m_count(count) {}

protected:
    void farEndReceives(std::span<const std::uint8_t>) override {
        std::vector<std::uint8_t> noise(m_count);
        for (auto& b : noise) b = static_cast<std::uint8_t>(m_random());
        feedAt(now() + std::chrono::milliseconds(2), noise);
    }

private:
    std::size_t m_count;
    std::mt19937 m_random{820};
};

enum class Operation { Identify, Write, Read, WriteImage };

// Runs one operation; returns whether it claimed success.
bool run(Operation op, DeviceOperations<RecordingUiHooks>& rig) {
    switch (op) {
    case Operation::Identify:
        rig.attempts.onShow();
        while (rig.attempts.onTick() == AttemptResult::TryAgain) {}
        rig.attempts.onClose();
        return rig.hooks.sawMessage(msg::kConnectionSuccess);
    case Operation::Write:
        rig.transfer.WriteDevice();
        return rig.hooks.sawMessage(msg::kTransmitSuccess);
    case Operation::Read:
        rig.transfer.ReadDevice();
        return rig.hooks.sawMessage(msg::kReadSuccess);
    case Operation::WriteImage: {
        ProgramImage s29;
        parseImageText(imageFileText({s2Record(0xE0000, {1, 2, 3})}), s29);
        ImageProgramming(rig.connection, rig.transfer).WriteImage(s29, "image.s29");
        return rig.hooks.sawMessage(msg::kTransmitSuccess);
    }
    }
    return false;
}

void expectCleanFailure(Operation op, MemoryLink& line) {
    DeviceOperations<RecordingUiHooks> rig(line);
    rig.hooks.onSleep = [&](int ms) { line.advance(std::chrono::milliseconds(ms)); };
    rig.image.buildStartupImage();
    const UnitImage before = rig.image;
    bool succeeded = true;
    EXPECT_NO_THROW(succeeded = run(op, rig));
    EXPECT_FALSE(succeeded);
    EXPECT_FALSE(rig.hooks.boxes.empty()) << "a failure the user is not told of";
    EXPECT_FALSE(rig.connection.busy());
    EXPECT_FALSE(rig.frames.fastPoll());
    EXPECT_EQ(rig.image.configImage, before.configImage);
    EXPECT_EQ(rig.image.databaseImage, before.databaseImage);
    EXPECT_EQ(rig.image.modelImage, before.modelImage);
}

const Operation kOperations[] = {Operation::Identify, Operation::Write, Operation::Read, Operation::WriteImage};

TEST(LineFaults, SilentLine) {
    for (Operation op : kOperations) {
        SCOPED_TRACE(static_cast<int>(op));
        MemoryLink line;
        expectCleanFailure(op, line);
        EXPECT_FALSE(line.IsOpen());
    }
}

TEST(LineFaults, LineWhoseEveryCallFails) {
    for (Operation op : kOperations) {
        SCOPED_TRACE(static_cast<int>(op));
        FailingLink line;
        expectCleanFailure(op, line);
        EXPECT_FALSE(line.IsOpen());
    }
}

TEST(LineFaults, NoiseForAnswersLongOrShort) {
    for (std::size_t count : {std::size_t{3000}, std::size_t{1}, std::size_t{3}}) {
        for (Operation op : kOperations) {
            SCOPED_TRACE(std::to_string(count) + " bytes, operation " + std::to_string(static_cast<int>(op)));
            GarbageLink line(count);
            expectCleanFailure(op, line);
        }
    }
}

// The line takes N bytes of a Write, then fails, for every N up to the
// whole Write. The unit holds no partial write claimed as done; and a
// cut-off during the blocks' writes is reported as the port's failure.
TEST(LineFaults, LineThatGivesOutAfterEveryByteCountOfAWrite) {
    std::size_t whole = 0;
    {
        DeviceLinkRig rig;
        rig.image.buildStartupImage();
        rig.transfer.WriteDevice();
        ASSERT_TRUE(rig.hooks.sawMessage(msg::kTransmitSuccess));
        whole = rig.port.takeWritten().size();
    }
    ASSERT_GT(whole, 4096u);
    for (std::size_t n = 0; n < whole; ++n) {
        DeviceLinkRig rig;
        rig.image.buildStartupImage();
        rig.port.failWritesAfter(n);
        EXPECT_NO_THROW(rig.transfer.WriteDevice()) << n;
        ASSERT_FALSE(rig.hooks.sawMessage(msg::kTransmitSuccess)) << n;
        ASSERT_FALSE(rig.hooks.boxes.empty()) << n;
        ASSERT_FALSE(rig.port.IsOpen()) << n;
        ASSERT_FALSE(rig.connection.busy()) << n;
        ASSERT_FALSE(rig.window.resetEnabled.value_or(false)) << n;
    }
}

} // namespace
} // namespace nv::test
