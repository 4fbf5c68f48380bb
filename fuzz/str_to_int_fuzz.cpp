// libFuzzer target: whole-number conversion, the one every text field and
// the settings file go through. Checked against a second reading of its
// documented rules, against its throwing form, and by writing the number back.

#include "common/str_to_int.h"
#include "fuzz_check.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

using fuzz::require;

struct Reading {
    std::int32_t value = 0;
    bool decimal = false;
};

// The documented rules, read afresh: leading blanks, an optional sign, "$",
// "x" or "0x" for hexadecimal, then digits and nothing else; decimal within
// the signed 32-bit range, hexadecimal within 32 bits (its sign applied to
// those bits).
std::optional<Reading> byTheRules(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(start);
    const bool negative = rest.front() == '-';
    if (rest.front() == '+' || rest.front() == '-') rest.remove_prefix(1);
    int base = 10;
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
        base = 16;
        rest.remove_prefix(1);
    } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
        base = 16;
        rest.remove_prefix(2);
    }
    if (rest.empty()) return std::nullopt;
    for (char c : rest) {
        const auto u = static_cast<unsigned char>(c);
        if (base == 16 ? !std::isxdigit(u) : !std::isdigit(u)) return std::nullopt;
    }
    const std::size_t firstSignificant = rest.find_first_not_of('0');
    const std::string digits(firstSignificant == std::string_view::npos ? "0" : rest.substr(firstSignificant));
    if (digits.size() > 10) return std::nullopt;
    const unsigned long long magnitude = std::stoull(digits, nullptr, base);
    if (base == 16) {
        if (magnitude > 0xFFFFFFFFull) return std::nullopt;
        const auto bits = static_cast<std::uint32_t>(magnitude);
        return Reading{static_cast<std::int32_t>(negative ? 0u - bits : bits), false};
    }
    if (magnitude > (negative ? 2147483648ull : 2147483647ull)) return std::nullopt;
    const auto signedValue = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return Reading{static_cast<std::int32_t>(signedValue), true};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64) return 0;   // longer texts only repeat what 64 characters show
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::optional<std::int32_t> got = nv::tryStrToInt(text);
    const std::optional<Reading> expected = byTheRules(text);
    require(got.has_value() == expected.has_value(), "accepted exactly when the rules accept");
    if (got) require(*got == expected->value, "the value the rules give");

    try {
        const std::int32_t thrown = nv::strToInt(text);
        require(got && thrown == *got, "the throwing form agrees");
    } catch (const nv::ConvertError& e) {
        require(!got, "the throwing form refuses only what is not a number");
        // The message is a C string: a NUL in the text ends it there.
        const std::string message = "'" + text + "' is not a valid integer value";
        require(std::string(e.what()) == message.c_str(), "the conversion message");
    }

    if (got) {
        require(nv::tryStrToInt(std::to_string(*got)) == got, "a number written in decimal reads back");
        char hex[16];
        std::snprintf(hex, sizeof hex, "$%X", static_cast<unsigned>(*got));
        require(nv::tryStrToInt(hex) == got, "a number written in hexadecimal reads back");
    }
    if (got && expected->decimal) {
        // The settings file reads some decimal values a second time as real numbers.
        require(nv::strToFloat(text) == static_cast<double>(*got), "a decimal number reads alike as a real");
    }

    const std::string trimmedText = nv::trimmed(text);
    require(text.find(trimmedText) != std::string::npos, "trimming keeps a piece of the text");
    require(trimmedText.empty() || (static_cast<unsigned char>(trimmedText.front()) > ' ' &&
                                    static_cast<unsigned char>(trimmedText.back()) > ' '),
            "trimming leaves no blank or control character at either end");
    return 0;
}
