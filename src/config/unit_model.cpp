/*
 * Answers questions about the unit from the one kUnitModel table: the label a key index shows, the
 * window page that holds it, and the verdict on a model record read from the unit. The judgement
 * reads the name field and two sum bytes at the offsets in model, then tests the verdicts in a
 * fixed order.
 */
#include "config/unit_model.h"

#include <algorithm>

namespace nv {

namespace {

// Without leading and trailing blanks and control characters.
std::string_view trimmed(std::string_view name) {
    // Bytes above space are kept; the cast makes bytes 0x80 and up count as kept.
    const auto keep = [](char c) { return static_cast<unsigned char>(c) > ' '; };
    const auto first = std::find_if(name.begin(), name.end(), keep);
    const auto last = std::find_if(name.rbegin(), name.rend(), keep).base();
    // When every byte is blank, first ends at the end and last at the start, so the empty view is
    // returned.
    return first < last ? std::string_view(first, last) : std::string_view();
}

} // namespace

bool isFunctionKey(int key) { return key >= kUnitModel.numberedKeys; }

std::string keyLabel(int key) {
    // With 16 numbered keys, key 0 gives "1", key 15 gives "16" and key 16 gives "F1".
    return isFunctionKey(key) ? "F" + std::to_string(key - kUnitModel.numberedKeys + 1) : std::to_string(key + 1);
}

int keyPageOf(int key) {
    int page = 0;
    // Moves forward while the next page starts at or before the key: with pages at 0, 8 and 16,
    // key 10 stops on page 1.
    while (page + 1 < static_cast<int>(kUnitModel.keyPages.size()) &&
           key >= kUnitModel.keyPages[static_cast<std::size_t>(page + 1)].firstKey)
        ++page;
    return page;
}

ModelJudgement judgeModelRecord(std::span<const std::uint8_t, kUnitModel.modelRecord.size> record, std::uint16_t configSum) {
    const auto nameBytes = record.subspan<model::kName, model::kNameSize>();
    // The name stops at the first zero byte, or takes all 15 bytes when there is none.
    const auto nameEnd = std::find(nameBytes.begin(), nameBytes.end(), std::uint8_t{0});
    ModelJudgement judgement{ModelVerdict::Ours, std::string(nameBytes.begin(), nameEnd)};
    // Checked first, so a blank record is never reported as a sum mismatch.
    if (std::all_of(nameBytes.begin(), nameBytes.end(), [](std::uint8_t b) { return b == 0xFF; }))
        judgement.verdict = ModelVerdict::Unprogrammed;
    else if (record[model::kSumLow] != (configSum & 0xFF) || record[model::kSumHigh] != (configSum >> 8))
        judgement.verdict = ModelVerdict::SumMismatch;
    else if (std::any_of(kUnitModel.refused.begin(), kUnitModel.refused.end(),
                         [&](const RefusedModel& m) { return m.name == judgement.name; }))
        judgement.verdict = ModelVerdict::Refused;
    else if (trimmed(judgement.name) != kUnitModel.name)
        judgement.verdict = ModelVerdict::OtherModel;
    return judgement;
}

} // namespace nv
