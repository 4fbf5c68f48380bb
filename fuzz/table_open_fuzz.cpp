// libFuzzer target: opening a table file, from its bytes in memory, and
// everything the window then reads out of the image to show it. A refused
// table leaves the image exactly as it was; an opened one holds the file's
// bytes where the table layout puts them (and the default register words
// where both first words are zero), every field read for the window stays
// inside its own bytes, and saving at once gives the opened bytes back.

#include "config/editing_rules.h"
#include "config/table_file.h"
#include "fuzz_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace {

using fuzz::require;
using nv::Byte;

bool sameImage(const nv::UnitImage& a, const nv::UnitImage& b) {
    return std::memcmp(a.keyTable.data(), b.keyTable.data(), sizeof a.keyTable) == 0 &&
           a.databaseImage == b.databaseImage && a.workingConfig == b.workingConfig &&
           a.configImage == b.configImage && a.modelImage == b.modelImage;
}

std::uint32_t le32(std::span<const Byte> bytes, std::size_t at) {
    std::uint32_t w = 0;
    for (std::size_t i = 0; i < 4; ++i) w |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    return w;
}

// The opened bytes as the rules say they end up: the register words, when the
// first two are both zero, replaced by the defaults.
std::vector<Byte> openedAsKept(std::span<const Byte> file) {
    std::vector<Byte> kept(file.begin(), file.begin() + nv::kTableBytesOpened);
    const std::size_t words = nv::kBlockSize + nv::cfg::kPllWords;
    if (le32(kept, words) == 0 && le32(kept, words + 4) == 0) {
        for (std::size_t i = 0; i < nv::cfg::kPllWordCount; ++i)
            for (std::size_t b = 0; b < 4; ++b)
                kept[words + 4 * i + b] = static_cast<Byte>(nv::UnitImage::defaultPllWords[i] >> (8 * b));
    }
    return kept;
}

void checkWhatTheWindowReads(const nv::UnitImage& image) {
    for (int key = 0; key < nv::kKeyCount; ++key) {
        require(nv::slotText(image, key).size() <= nv::db::kSlotSize, "a message stays inside its slot");
        require(nv::capcodeText(image, key).size() == nv::kCapcodeDigits, "a capcode is its seven bytes");
        const int length = nv::messageLengthByte(image, key);
        require(length >= 0 && length <= 255, "a length is one byte");
    }
    for (int field : {nv::kLedCapcodeIndex, nv::kTimeoutCapcodeIndex})
        require(nv::capcodeText(image, field).size() == nv::kCapcodeDigits, "a capcode is its seven bytes");
    for (nv::HeadText which : {nv::HeadText::Timeout, nv::HeadText::Led})
        require(nv::headText(image, which).size() <= nv::cfg::kHeaderSize, "a head text stays inside its field");
    using L = nv::ConfigList;
    for (L list : {L::KeyTimeout, L::KeyRepeatTime, L::FKeyTimeout, L::FKeyRepeatTime, L::Heartbeat, L::LedMode,
                   L::ExpansionNo}) {
        const int position = nv::configListPosition(image, list);
        require(position >= -1 && position < static_cast<int>(nv::configListItems(list).size()),
                "a list shows one of its items or none");
    }
    using S = nv::ConfigSwitch;
    for (S sw : {S::InvertPolarity, S::BeepOff, S::LedMessageEnable, S::TimeoutMessageEnable, S::TimeoutLedOff,
                 S::WaveOut128Hz, S::CancelPanel, S::SendTwice})
        (void)nv::configSwitchChecked(image, sw);
}

const nv::UnitImage& startupImage() {
    static const nv::UnitImage* image = [] {
        auto* i = new nv::UnitImage();
        i->buildStartupImage();
        return i;
    }();
    return *image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > nv::kTableFileSize + 64) return 0;   // Open reads no further than 2648 bytes
    const std::span<const Byte> file(data, size);
    nv::UnitImage image = startupImage();

    const nv::OpenResult result = nv::openTableBytes(image, file);
    image.loadKeysFromDatabase();   // the window does, whatever the outcome
    if (result == nv::OpenResult::Failed) {
        require(size < nv::kTableBytesOpened, "only a short table is refused");
        require(sameImage(image, startupImage()), "a refused table leaves the image unchanged");
        return 0;
    }
    require(size >= nv::kTableBytesOpened, "a short table is refused");
    const std::vector<Byte> kept = openedAsKept(file);
    const nv::UnitImage& before = startupImage();
    require(std::equal(kept.begin(), kept.begin() + nv::kBlockSize, image.databaseImage.begin()),
            "the database block is the file's first 2048 bytes");
    require(std::equal(kept.begin() + nv::kBlockSize, kept.begin() + nv::kBlockSize + nv::kConfigSettingsSize,
                       image.workingConfig.begin()),
            "the settings are the file's next 204 bytes");
    require(std::equal(image.configImage.begin() + nv::kOpenedConfigBytes, image.configImage.end(),
                       before.configImage.begin() + nv::kOpenedConfigBytes),
            "the configuration behind its first 600 bytes is left alone");
    require(image.modelImage == before.modelImage, "the model record is left alone");

    checkWhatTheWindowReads(image);

    const std::vector<Byte> saved = nv::assembleTableFile(image);
    require(saved.size() == nv::kTableFileSize, "a saved table is 4116 bytes");
    require(std::equal(kept.begin(), kept.end(), saved.begin()), "saving at once gives the opened bytes back");
    return 0;
}
