// Image files into the S29 image, and the image into the unit's image area.

#include "support/device_link_rig.h"
#include "link/image_programming.h"
#include "support/s_records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>

namespace nv::test {
namespace {

std::vector<Byte> countingBytes(std::size_t n, Byte first) {
    std::vector<Byte> bytes(n);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// The sum the load leaves in the last two bytes.
std::uint16_t storedSum(const ProgramImage& image) {
    return static_cast<std::uint16_t>(image.bytes[65534] | (image.bytes[65535] << 8));
}

std::uint16_t sumOfFirst65534(const ProgramImage& image) {
    return byteSum(std::span<const Byte>(image.bytes).first(65534));
}

// An image untouched by any record: 0xFF everywhere but the sum.
bool holdsNoData(const ProgramImage& image) {
    return isBlank(std::span<const Byte>(image.bytes).first(65534)) && image.ImageByteCount == 0;
}

TEST(ImageFileParsing, RecordIsStoredAtItsOffsetAndCounted) {
    ProgramImage image;
    image.bytes.fill(0);  // a load starts from 0xFF, whatever was there
    const auto data = countingBytes(16, 0x40);
    const std::string record = s2Record(0xE0010, data);
    ASSERT_EQ(record.substr(2, 8), "140E0010");

    EXPECT_EQ(parseImageText(imageFileText({record}), image), 0u);

    EXPECT_EQ(image.ImageByteCount, 16u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), image.bytes.begin() + 16));
    EXPECT_TRUE(isBlank(std::span<const Byte>(image.bytes).first(16)));
    EXPECT_TRUE(isBlank(std::span<const Byte>(image.bytes).subspan(32, 65534 - 32)));
    // 16 bytes 0x40..0x4F and 65518 bytes 0xFF.
    const unsigned expected = (std::accumulate(data.begin(), data.end(), 0u) + 65518u * 0xFFu) % 65536u;
    EXPECT_EQ(storedSum(image), expected);
}

TEST(ImageFileParsing, FirstLineIsNeverRead) {
    ProgramImage image;
    const std::string first = s2Record(kS29ImageAddress, {0x11, 0x22});
    const std::string second = s2Record(kS29ImageAddress + 0x100, {0x33});
    parseImageText(first + "\n" + second + "\n", image);
    EXPECT_EQ(image.bytes[0], 0xFF);
    EXPECT_EQ(image.bytes[0x100], 0x33);
    EXPECT_EQ(image.ImageByteCount, 1u);

    // Empty lines do not count, before the header or anywhere else.
    ProgramImage spaced;
    parseImageText("\n\n" + first + "\n\n\n" + second + "\n\n", spaced);
    EXPECT_EQ(spaced.bytes, image.bytes);
    EXPECT_EQ(spaced.ImageByteCount, 1u);
}

TEST(ImageFileParsing, RecordAtOrAboveTheImageEndEndsTheLoadButTheSumIsStillTaken) {
    ProgramImage image;
    const std::string text = imageFileText({s2Record(0xE0000, {1, 2, 3}), s2Record(0xF0000, {9}),
                                            s2Record(0xE0100, {4}), "S2 damaged record after the end"});
    EXPECT_EQ(parseImageText(text, image), 0u);
    EXPECT_EQ(image.ImageByteCount, 3u);
    EXPECT_EQ(image.bytes[0x100], 0xFF);
    EXPECT_EQ(storedSum(image), sumOfFirst65534(image));
    EXPECT_EQ(storedSum(image), (6u + 65531u * 0xFFu) % 65536u);
}

TEST(ImageFileParsing, RecordsWithoutDataStoreNothing) {
    ProgramImage image;
    // The terminating record (count 04) and one that names an address of the image.
    EXPECT_EQ(parseImageText(imageFileText({"S8040E0000ED", "S204000000FB"}), image), 0u);
    EXPECT_TRUE(holdsNoData(image));
    EXPECT_EQ(storedSum(image), static_cast<std::uint16_t>(65534u * 0xFFu % 65536u));
}

TEST(ImageFileParsing, LastTwoBytesAlwaysHoldTheSum) {
    ProgramImage image;
    parseImageText(imageFileText({s2Record(0xEFFF0, countingBytes(16, 0))}), image);
    EXPECT_EQ(image.ImageByteCount, 16u);   // the two overwritten bytes were taken from the file
    EXPECT_EQ(image.bytes[65533], 13);
    EXPECT_EQ(storedSum(image), sumOfFirst65534(image));
}

TEST(ImageFileParsing, CarriageReturnsAreHarmless) {
    const std::vector<std::string> records = {s2Record(0xE0000, countingBytes(32, 1)),
                                              s2Record(0xE8000, countingBytes(7, 0xA0))};
    ProgramImage lf;
    ProgramImage crlf;
    parseImageText(imageFileText(records, "\n"), lf);
    EXPECT_EQ(parseImageText(imageFileText(records, "\r\n") + "\r\n\r\n", crlf), 0u);
    EXPECT_EQ(crlf.bytes, lf.bytes);
    EXPECT_EQ(crlf.ImageByteCount, 39u);
}

// Only a line with nothing in it does not count: a header line holding a lone
// carriage return is the header, and the record after it is read.
TEST(ImageFileParsing, AHeaderLineOfJustACarriageReturnIsTheHeader) {
    ProgramImage image;
    parseImageText("\r\n" + s2Record(0xE0000, {1, 2}) + "\r\n" + kS8End + "\r\n", image);
    EXPECT_EQ(image.ImageByteCount, 2u);
    EXPECT_EQ(image.bytes[0], 1);
}

TEST(ImageFileParsing, CountAndStartAddressRecordsAreNoDamage) {
    ProgramImage image;
    const std::string text = imageFileText({s2Record(0xE0000, {1}), "S5030001FB", "S6040000010A", "S70500000000FA",
                                            "S804000000FB", "S9030000FC"});
    EXPECT_EQ(parseImageText(text, image), 0u);
    EXPECT_EQ(image.ImageByteCount, 1u);
    EXPECT_TRUE(isBlank(std::span<const Byte>(image.bytes).subspan(1, 65533)));
}

TEST(ImageFileParsing, LowerCaseDigitsAreRead) {
    ProgramImage image;
    parseImageText(std::string(kS0Header) + "\ns2060e00aabeef00\n", image);
    EXPECT_EQ(image.bytes[0xAA], 0xBE);
    EXPECT_EQ(image.bytes[0xAB], 0xEF);
}

// Records that cannot be stored are skipped whole and counted; none writes a
// byte, inside the image or outside it.
TEST(ImageFileParsing, RecordsThatCannotBeStoredAreSkippedWhole) {
    const struct {
        const char* what;
        std::string record;
    } cases[] = {
        {"count below 4", "S2030E0000FF"},
        {"count 00", "S2000E0000"},
        {"address below the image", s2Record(0xDFFF8, countingBytes(16, 0))},
        {"address far below the image", s2Record(0x000000, {1})},
        {"data run past the last byte", s2Record(0xEFFF8, countingBytes(9, 0))},
        {"fewer data digits than the count", "S2140E0010000102"},
        {"odd number of data digits", "S2060E00101"},
        {"non-hex data digit", "S2060E0010G1"},
        {"non-hex count", "S2Z40E0010000102"},
        {"non-hex address", "S2060E00X00001"},
        {"signed count", "S2+60E00100001"},
        {"too short for its address", "S2060E"},
        {"two characters", "S2"},
        {"blanks", "   "},
        {"binary noise", std::string("\x01\x02\xFF\x80\x00\x7F", 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramImage image;
        EXPECT_EQ(parseImageText(imageFileText({c.record}), image), 1u);
        EXPECT_TRUE(holdsNoData(image));
        EXPECT_EQ(storedSum(image), sumOfFirst65534(image));
    }

    // Good records around a bad one are still taken.
    ProgramImage image;
    const std::string text =
        imageFileText({s2Record(0xE0000, {7}), "S2140E0010000102", s2Record(0xDFFFF, {1, 2}), s2Record(0xE0001, {8})});
    EXPECT_EQ(parseImageText(text, image), 2u);
    EXPECT_EQ(image.bytes[0], 7);
    EXPECT_EQ(image.bytes[1], 8);
    EXPECT_EQ(image.bytes[16], 0xFF);
    EXPECT_EQ(image.ImageByteCount, 2u);
}

TEST(ImageFileParsing, LongestRecordEndingAtTheLastByteIsTaken) {
    ProgramImage image;
    const std::size_t offset = kS29ImageSize - 251;
    EXPECT_EQ(parseImageText(imageFileText({s2Record(kS29ImageAddress + static_cast<std::uint32_t>(offset),
                                                     countingBytes(251, 0))}),
                             image),
              0u);
    EXPECT_EQ(image.ImageByteCount, 251u);
    EXPECT_EQ(image.bytes[offset], 0);
    EXPECT_EQ(image.bytes[65533], 248);
}

TEST(SkippedRecordsText, SaysHowManyInWords) {
    EXPECT_EQ(skippedRecordsText(1),
              "1 record of the image file was skipped: damaged, or outside the image area E0000 to EFFFF.");
    EXPECT_EQ(skippedRecordsText(3),
              "3 records of the image file were skipped: damaged, or outside the image area E0000 to EFFFF.");
}

// ---- files ------------------------------------------------------------------

class ImageFileLoading : public ::testing::Test {
protected:
    std::filesystem::path file(const std::string& name, const std::string& text) {
        const auto path = folder.path() / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    ScratchFolder folder;
};

TEST_F(ImageFileLoading, LoadsAFileAndCountsItsSkippedRecords) {
    ProgramImage image;
    const auto path = file("image.s29", imageFileText({s2Record(0xE0000, {5, 6}), "S2 broken"}, "\r\n"));
    const ImageFileResult result = loadImageFile(path, image);
    EXPECT_EQ(result.status, ImageFileStatus::Loaded);
    EXPECT_EQ(result.skippedRecords, 1u);
    EXPECT_EQ(image.bytes[1], 6);
    EXPECT_EQ(image.ImageByteCount, 2u);
}

TEST_F(ImageFileLoading, FailuresLeaveTheImageAsItWas) {
    ProgramImage earlier;
    parseImageText(imageFileText({s2Record(0xE0000, {5, 6})}), earlier);

    const auto huge = folder.path() / "huge.s29";
    std::ofstream(huge, std::ios::binary) << imageFileText({s2Record(0xE0000, {1})});
    std::filesystem::resize_file(huge, kMaxImageFileSize + 1);

    for (const auto& path : {folder.path() / "missing.s29", folder.path(), huge}) {
        SCOPED_TRACE(path.string());
        ProgramImage image = earlier;
        EXPECT_EQ(loadImageFile(path, image).status, ImageFileStatus::FileError);
        EXPECT_EQ(image.bytes, earlier.bytes);
        EXPECT_EQ(image.ImageByteCount, earlier.ImageByteCount);
    }
}

// Programming such an image would erase the unit's image area, firmware
// version included, and write nothing but the sum.
TEST_F(ImageFileLoading, AFileWithoutADataByteIsRefusedAndTheImageKept) {
    ProgramImage earlier;
    parseImageText(imageFileText({s2Record(0xE0000, {5, 6})}), earlier);
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no bytes", ""},
        {"a header only", std::string(kS0Header) + "\n"},
        {"header and terminator", imageFileText({})},
        {"carriage returns only", imageFileText({s2Record(0xE0000, {1, 2})}, "\r")},
        {"binary", std::string("\x7F" "ELF\x02\x01\x01\x00\n\x00\x00\xFF\n\x03", 14)},
        {"records outside the image only", imageFileText({s2Record(0xD0000, {1})})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramImage image = earlier;
        EXPECT_EQ(loadImageFile(file("image.s29", c.text), image).status, ImageFileStatus::NoData);
        EXPECT_EQ(image.bytes, earlier.bytes);
        EXPECT_EQ(image.ImageByteCount, earlier.ImageByteCount);
    }
}

// ---- programming the unit ---------------------------------------------------

constexpr const char* kFileName = "/images/board.s29";

// Data in chunks 0 and 5 only; the last chunk holds the sum.
ProgramImage twoChunkImage() {
    ProgramImage image;
    parseImageText(imageFileText({s2Record(0xE0000, countingBytes(64, 0x10)),
                                  s2Record(0xE0000 + 5 * 2048 + 100, countingBytes(3, 0x03))}),
                   image);
    return image;
}

TEST(WriteImage, ProgramsTheImageAreaSkippingBlankChunks) {
    DeviceLinkRig rig;
    ASSERT_EQ(rig.unitBytes(0xEFE00, 2), (std::vector<Byte>{0x01, 0x05}));
    const ProgramImage image = twoChunkImage();
    ImageProgramming programming(rig.connection, rig.transfer);

    programming.WriteImage(image, kFileName);

    EXPECT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{msg::kTransmitSuccess});
    // The erase cleared what the unit held in the chunks left out (its firmware version).
    EXPECT_EQ(rig.unitBytes(kS29ImageAddress, kS29ImageSize), bytesOf(image.bytes));
    // connect, erase, then three chunks written and three read back
    EXPECT_EQ(rig.requestCount(), 8u);
    EXPECT_EQ(rig.hooks.statusTexts,
              (std::vector<std::string>{" Verify ......", " Erase ......", " Write ......", " Read ......", " Ready"}));
    EXPECT_EQ(rig.hooks.progressMax, 67);
    EXPECT_EQ(rig.hooks.progressPosition, 0);
    EXPECT_FALSE(rig.port.IsOpen());
    EXPECT_EQ(rig.window.writeEnabled, true);
    EXPECT_FALSE(rig.window.resetEnabled.has_value());
    // The configuration sector is not touched.
    EXPECT_EQ(rig.unitBytes(kModelRecordAddress, 9), (std::vector<Byte>{'N', 'V', '8', '2', '0', 'D', 'i', 'z', 'i'}));
    // A later Normal Mode write takes its data from the image of the unit again.
}

// The waits let window events through, and Open is one of them.
TEST(WriteImage, ImageLoadedDuringTheWriteDoesNotChangeWhatIsWritten) {
    sim::Faults slow;
    slow.answerDelayMs = 5;  // every answer is waited for, so events do run
    DeviceLinkRig rig(slow);
    ProgramImage image = twoChunkImage();
    const ProgramImage started = image;
    bool loaded = false;
    rig.hooks.onProcessEvents = [&] {
        if (loaded) return;
        loaded = true;
        parseImageText(imageFileText({s2Record(0xE0000, {0, 0, 0, 0})}), image);
    };
    ImageProgramming programming(rig.connection, rig.transfer);

    programming.WriteImage(image, kFileName);

    ASSERT_TRUE(loaded);
    EXPECT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{msg::kTransmitSuccess});
    EXPECT_EQ(rig.unitBytes(kS29ImageAddress, kS29ImageSize), bytesOf(started.bytes));
}

TEST(WriteImage, CorruptedReadBackNamesTheReadRequestAndLeavesThePortOpen) {
    sim::Faults corrupt;
    corrupt.corruptReads = true;
    DeviceLinkRig rig(corrupt);
    ImageProgramming programming(rig.connection, rig.transfer);

    programming.WriteImage(twoChunkImage(), kFileName);

    // 0x81 connect, 0x82 erase, 0x83..0x85 writes, 0x86 the first read-back;
    // then what the image area may hold, as after a refusal.
    EXPECT_EQ(rig.hooks.messageTexts(),
              (std::vector<std::string>{"Read Error! Htag = 134", msg::kImageWritePartlyDone}));
    EXPECT_TRUE(rig.port.IsOpen());
    EXPECT_EQ(rig.window.writeEnabled, true);
    EXPECT_EQ(rig.hooks.progressPosition, 0);
    EXPECT_EQ(rig.requestCount(), 6u);
}

TEST(WriteImage, SilentUnitIsNotFound) {
    sim::Faults silent;
    silent.silent = true;
    DeviceLinkRig rig(silent);
    ImageProgramming programming(rig.connection, rig.transfer);

    programming.WriteImage(twoChunkImage(), kFileName);

    EXPECT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{msg::kBoardNotFound});
    EXPECT_FALSE(rig.port.IsOpen());
    EXPECT_EQ(rig.window.writeEnabled, true);
    EXPECT_EQ(rig.hooks.lastStatus(), msg::kReady);
}

// A refused erase or write ends with what the unit may now hold, in a box and
// in the status bar, never under " Erase ......" or " Write ......".
TEST(WriteImage, RefusedEraseOrChunkSaysWhatTheUnitMayHold) {
    const struct {
        const char* what;
        unsigned request;
        const char* notice;
    } cases[] = {
        {"erase refused", 2, msg::kImageEraseFailed},
        {"second chunk refused", 4, msg::kImageWritePartlyDone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Faults reject;
        reject.rejectRequest = c.request;
        DeviceLinkRig rig(reject);
        ImageProgramming programming(rig.connection, rig.transfer);

        programming.WriteImage(twoChunkImage(), kFileName);

        ASSERT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{c.notice});
        EXPECT_EQ(rig.hooks.boxes[0].icon, BoxIcon::Exclamation);
        EXPECT_EQ(rig.hooks.lastStatus(), msg::kWriteFailedStatus);
        EXPECT_FALSE(rig.port.IsOpen());
        EXPECT_EQ(rig.window.writeEnabled, true);
        EXPECT_EQ(rig.requestCount(), c.request);
    }
}

TEST(WriteImage, AnImageWithoutDataIsNeverSent) {
    DeviceLinkRig rig;
    ImageProgramming programming(rig.connection, rig.transfer);
    ProgramImage empty;
    parseImageText(imageFileText({}), empty);

    programming.WriteImage(empty, kFileName);

    EXPECT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{msg::kOpenFileFirst});
    EXPECT_EQ(rig.requestCount(), 0u);
    EXPECT_EQ(rig.unitBytes(0xEFE00, 2), (std::vector<Byte>{0x01, 0x05}));
}

TEST(WriteImage, WithoutAnOpenedFileNothingIsSent) {
    DeviceLinkRig rig;
    ImageProgramming programming(rig.connection, rig.transfer);
    ASSERT_TRUE(rig.connection.openPort());  // left open by an earlier command

    programming.WriteImage(twoChunkImage(), "");

    EXPECT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{msg::kOpenFileFirst});
    EXPECT_FALSE(rig.port.IsOpen());
    EXPECT_EQ(rig.requestCount(), 0u);
    EXPECT_FALSE(rig.window.writeEnabled.has_value());
    EXPECT_EQ(rig.unitBytes(0xEFE00, 2), (std::vector<Byte>{0x01, 0x05}));
}

} // namespace
} // namespace nv::test
