#include "config/unit_image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace nv {

std::string formatCapcode(int capcode) {
    char text[16];
    std::snprintf(text, sizeof text, "%07d", capcode);
    return text;
}

std::uint16_t byteSum(std::span<const Byte> bytes) {
    // Through plain pointers: the fuzz build leaves this function out of the
    // sanitizers' checks (fuzz/sanitize_ignore.txt), and iterators, which it
    // could not take in, would be a call for every byte.
    std::uint16_t sum = 0;
    const Byte* const end = bytes.data() + bytes.size();
    for (const Byte* b = bytes.data(); b != end; ++b) sum = static_cast<std::uint16_t>(sum + *b);
    return sum;
}

bool isBlank(std::span<const Byte> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](Byte b) { return b == 0xFF; });
}

// pllWords and the capcodes are set again by the first showing of the
// window; until then they hold the same values the table starts them with.
UnitImage::UnitImage() : workingConfig(cfg::startupSettings()) {
    databaseImage.fill(0xFF);
    modelImage.fill(0xFF);
    blankBlock.fill(0xFF);
    factorySnapshot.fill(0xFF);
}

void UnitImage::buildStartupImage() {
    for (int i = 0; i < kKeyCount; ++i) {
        KeyEntry& e = keyTable[static_cast<std::size_t>(i)];
        const std::string digits = formatCapcode(kDefaultCapcodeBase + i);
        std::memcpy(e.capcode, digits.data(), kCapcodeDigits);
        e.messageType = 1;
        e.baudCode = 2;
        e.functionBits = 0;
        e.canned = 0;
    }
    for (const cfg::ConfigField& f : {cfg::field("ledCapcode"), cfg::field("timeoutCapcode")})
        std::copy_n(f.startup.begin(), f.size, workingConfig.begin() + static_cast<std::ptrdiff_t>(f.offset));
    storeKeysInDatabase();
    // All lengths and messages empty; the bytes behind the last slot keep
    // the 0xFF they were created with.
    std::fill(databaseImage.begin() + db::kLengths, databaseImage.begin() + 1819, Byte{0});
}

void UnitImage::takeFactorySnapshot() { factorySnapshot = databaseImage; }

void UnitImage::storeKeysInDatabase() {
    std::memcpy(databaseImage.data() + db::kKeyTable, keyTable.data(), db::kKeyTableSize);
}

void UnitImage::loadKeysFromDatabase() {
    std::memcpy(keyTable.data(), databaseImage.data() + db::kKeyTable, db::kKeyTableSize);
}

void UnitImage::prepareConfigForSave() {
    std::copy(workingConfig.begin(), workingConfig.end(), configImage.begin());
}

void UnitImage::prepareConfigForWrite() {
    configImage.fill(0xFF);
    std::copy(workingConfig.begin(), workingConfig.end(), configImage.begin());
}

void UnitImage::loadConfigFromImage() {
    std::copy(configImage.begin(), configImage.begin() + kConfigSettingsSize, workingConfig.begin());
}

std::uint16_t UnitImage::configSum() const { return byteSum(configImage); }

void UnitImage::buildModelRecord(bool fillFirst) {
    if (fillFirst) modelImage.fill(0xFF);
    std::fill(modelImage.begin(), modelImage.begin() + model::kNameSize, Byte{0});
    std::memcpy(modelImage.data() + model::kName, model::kModelName, std::strlen(model::kModelName));
    const std::uint16_t sum = configSum();
    modelImage[model::kSumLow] = static_cast<Byte>(sum & 0xFF);
    modelImage[model::kSumHigh] = static_cast<Byte>(sum >> 8);
}

std::uint16_t UnitImage::configWord16(std::size_t offset) const {
    return static_cast<std::uint16_t>(workingConfig.at(offset) | (workingConfig.at(offset + 1) << 8));
}

void UnitImage::setConfigWord16(std::size_t offset, std::uint16_t value) {
    workingConfig.at(offset) = static_cast<Byte>(value & 0xFF);
    workingConfig.at(offset + 1) = static_cast<Byte>(value >> 8);
}

std::uint32_t UnitImage::pllWord(std::size_t index) const {
    const std::size_t at = cfg::kPllWords + 4 * index;
    std::uint32_t w = 0;
    for (std::size_t b = 0; b < 4; ++b) w |= static_cast<std::uint32_t>(workingConfig.at(at + b)) << (8 * b);
    return w;
}

void UnitImage::setPllWord(std::size_t index, std::uint32_t value) {
    const std::size_t at = cfg::kPllWords + 4 * index;
    for (std::size_t b = 0; b < 4; ++b) workingConfig.at(at + b) = static_cast<Byte>(value >> (8 * b));
}

} // namespace nv
