/*
 * Converts between a carrier frequency in hertz and the synthesizer's RF_N, RF_R, RF_FN and RF_FD
 * fields. Reading divides the reference by RF_R, multiplies by N and adds 2.5 kHz per fractional
 * step. The fractional numerator is split across register 0 (low 12 bits) and register 5 (upper 10
 * bits). Entering validates the text, writes every field for a 3.7125 MHz comparison frequency,
 * then packs and unpacks the register set.
 */
#include "synth/frequency.h"

#include "common/str_to_int.h"

#include <cstdio>

namespace nv {

namespace {

constexpr std::int64_t kLargestShownHz = 999'999'999;  // nine digits

bool insideABand(std::uint32_t hz) {
    for (const FrequencyBand& band : kFrequencyBands) {
        if (hz >= band.lowestHz && hz <= band.highestHz) return true;
    }
    return false;
}

} // namespace

// RF_N keeps B in bits 4 to 10, C in bits 2 and 3, and A in bits 0 and 1; N = prescaler × B + 4C +
// A.
std::int64_t dividerFromRfN(std::int32_t rfN, int prescaler) {
    const auto bits = static_cast<std::uint32_t>(rfN);
    const std::int64_t b = (bits >> 4) & 0x7F;
    const std::int64_t c = (bits >> 2) & 0x3;
    const std::int64_t a = bits & 0x3;
    return prescaler * b + 4 * c + a;
}

// With a prescaler of 32, N = 39 gives B = 1, C = 1 and A = 3, so RF_N = 16 + 4 + 3 = 23, and
// dividerFromRfN turns 23 back into 39.
std::int32_t rfNFromDivider(std::int64_t divider, int prescaler) {
    const std::int64_t b = divider / prescaler;
    const std::int64_t c = (divider % prescaler) / 4;
    const std::int64_t a = divider % 4;
    return static_cast<std::int32_t>(16 * b + 4 * c + a);
}

std::optional<std::int64_t> frequencyFromFields(const PllRegisterSet& registers) {
    const std::int32_t referenceDivider = registers.field({1, "RF_R"});
    // An RF_R of zero or below gives no reference frequency to divide, so the frequency is
    // unknown.
    if (referenceDivider <= 0) return std::nullopt;
    const std::int64_t divider = dividerFromRfN(registers.field({0, "RF_N"}), registers.prescaler);
    const std::int64_t numerator = (std::int64_t{registers.field({5, "RF_FN"})} & 0x3FF) * 4096 +
                                   (std::int64_t{registers.field({0, "RF_FN"})} & 0xFFF);
    const std::int64_t hz = (kReferenceHz / referenceDivider) * divider + kChannelStepHz * numerator;
    // A negative result, or one longer than nine digits, cannot appear in the field.
    if (hz < 0 || hz > kLargestShownHz) return std::nullopt;
    return hz;
}

std::string frequencyText(const PllRegisterSet& registers) {
    const auto hz = frequencyFromFields(registers);
    if (!hz) return kUnknownFrequencyText;
    char text[16];
    // %09lld pads to nine digits with zeros, and the value is at most 999999999, so 16 bytes is
    // enough.
    std::snprintf(text, sizeof text, "%09lld", static_cast<long long>(*hz));
    return text;
}

FrequencyEntryResult enterFrequency(PllRegisterSet& registers, std::string_view text) {
    // The field may still hold the mark for an unknown frequency when it is
    // left without having been entered; that is nothing typed either.
    if (text.empty() || text == kUnknownFrequencyText) return {FrequencyEntryOutcome::Empty, {}};
    const auto typed = tryStrToInt(text);
    if (!typed) return {FrequencyEntryOutcome::NotANumber, ConvertError(text).what()};

    // A pasted negative number compares as a very large one and so lies
    // outside both bands.
    const auto hz = static_cast<std::uint32_t>(*typed);
    if (!insideABand(hz)) return {FrequencyEntryOutcome::OutsideBands, kFrequencyErrorText};
    if (hz % kChannelStepHz != 0)
        return {FrequencyEntryOutcome::OffChannelStep, kChannelSpacingErrorText};

    // For 145,000,000 Hz: N = 39 (144,787,500 Hz), the remaining 212,500 Hz is 85 steps of 2.5
    // kHz, and the denominator is 1485.
    const std::int64_t divider = hz / kComparisonHz;
    const std::int64_t numerator = (hz % kComparisonHz) / kChannelStepHz;
    const std::int64_t denominator = kComparisonHz / kChannelStepHz;
    registers.setField({0, "RF_N"}, rfNFromDivider(divider, registers.prescaler));
    // RF_R is always set to 4, which divides 14.85 MHz down to 3.7125 MHz.
    registers.setField({1, "RF_R"}, static_cast<std::int32_t>(kReferenceHz / kComparisonHz));
    // The numerator and denominator are split at 4096: the low 12 bits go to register 0 or 1 and
    // the rest to register 5. 1485 fits entirely in the low part.
    registers.setField({0, "RF_FN"}, static_cast<std::int32_t>(numerator % 4096));
    registers.setField({5, "RF_FN"}, static_cast<std::int32_t>(numerator / 4096));
    registers.setField({1, "RF_FD"}, static_cast<std::int32_t>(denominator % 4096));
    registers.setField({5, "RF_FD"}, static_cast<std::int32_t>(denominator / 4096));
    registers.pack();
    registers.unpack();
    return {FrequencyEntryOutcome::Accepted, {}};
}

} // namespace nv
