#pragma once
// Both directions between the carrier frequency in hertz, as the user sees it
// in the frequency field, and the synthesizer's register fields. The
// synthesizer runs from a 14.85 MHz reference divided down to a 3.7125 MHz
// comparison frequency and reaches every 2.5 kHz step of two bands through a
// fractional divider with the denominator 1485.

#include "synth/pll_register_set.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nv {

inline constexpr std::int64_t kReferenceHz = 14'850'000;
inline constexpr std::int64_t kComparisonHz = 3'712'500;
inline constexpr std::int64_t kChannelStepHz = 2'500;

struct FrequencyBand {
    std::uint32_t lowestHz;
    std::uint32_t highestHz;
};
inline constexpr FrequencyBand kFrequencyBands[] = {
    {135'000'000, 175'000'000},
    {430'000'000, 470'000'000},
};

inline constexpr const char* kFrequencyErrorText = "Frequency Error!";
inline constexpr const char* kChannelSpacingErrorText = "Channel Spacing Error!";

// Shown instead of a number when the fields give no frequency the field can
// hold: a reference divider of 0, or a result beyond nine digits.
inline constexpr const char* kUnknownFrequencyText = "?";

// The integer divider N that RF_N encodes in B/C/A form for a prescaler.
std::int64_t dividerFromRfN(std::int32_t rfN, int prescaler);
// RF_N for the divider N with a prescaler.
std::int32_t rfNFromDivider(std::int64_t divider, int prescaler);

// The frequency the fields give, or nothing where kUnknownFrequencyText is
// shown. Computed in 64 bits, so no field value overflows or divides by zero.
std::optional<std::int64_t> frequencyFromFields(const PllRegisterSet& registers);

// The text of the frequency field: at least nine digits with leading zeros.
std::string frequencyText(const PllRegisterSet& registers);

enum class FrequencyEntryOutcome {
    Empty,           // nothing typed (or the unknown mark left as it was): show again
    NotANumber,      // message holds the conversion error
    OutsideBands,    // "Frequency Error!"
    OffChannelStep,  // "Channel Spacing Error!"
    Accepted,        // fields set, packed and unpacked
};

struct FrequencyEntryResult {
    FrequencyEntryOutcome outcome;
    std::string message;  // the text to show for the three refusals
};

// The frequency field's exit rule without the window: checks the typed text
// and, when it is accepted, sets RF_N (with the current prescaler), RF_R,
// both parts of RF_FN and RF_FD, then packs and unpacks. A refused entry
// changes nothing.
FrequencyEntryResult enterFrequency(PllRegisterSet& registers, std::string_view text);

} // namespace nv
