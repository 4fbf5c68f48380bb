#pragma once
// The messages and captions the editing rules give the user, word for word as
// the unit's tools have always shown them; every front end shows these.

namespace nv {

inline constexpr const char* kNotDecimalMessage = "Please Input Decimal!";
inline constexpr const char* kCapcodeRangeMessage = "Please insert a number between 8 to 2097151!";
inline constexpr const char* kCapcodeTooLongMessage = "More then 7 digit !";
inline constexpr const char* kNumericOnlyMessage = "Please insert a numeric !";
inline constexpr const char* kMessageTooLongMessage = "Canned message length to be smaller 80 letter  !";
inline constexpr const char* kFrequencyDigitsMessage = "Please insert a numeric  !";
inline constexpr const char* kWarningCaption = "Warning!";
inline constexpr const char* kMessageTooLongCaption = "NV820";

} // namespace nv
