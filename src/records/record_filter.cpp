#include "records/record_filter.h"

#include "common/utc_time.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <regex>
#include <stdexcept>

namespace nv::records {

namespace {

bool allDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3u : 9u)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

} // namespace

std::string utcText(std::chrono::system_clock::time_point when) {
    const std::tm utc = utcCalendar(std::chrono::system_clock::to_time_t(when));
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string utcBound(const std::string& text, std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    const auto midnight = [&](system_clock::time_point t) { return floor<days>(t); };
    if (text == "today") return utcText(midnight(now));
    if (text == "yesterday") return utcText(midnight(now) - days(1));
    static const std::regex age(R"((\d{1,6})([mhd]))");
    static const std::regex moment(R"((\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2}))?)?Z?)");
    std::smatch m;
    if (std::regex_match(text, m, age)) {
        const long long n = std::stoll(m[1]);
        const minutes span = m[2] == "m" ? minutes(n) : m[2] == "h" ? hours(n) : duration_cast<minutes>(days(n));
        return utcText(now - span);
    }
    if (std::regex_match(text, m, moment)) {
        const int month = std::stoi(m[2]);
        const int day = std::stoi(m[3]);
        const int hour = m[4].matched ? std::stoi(m[4]) : 0;
        const int minute = m[5].matched ? std::stoi(m[5]) : 0;
        const int second = m[6].matched ? std::stoi(m[6]) : 0;
        const int year = std::stoi(m[1]);
        if (month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour < 24 && minute < 60 && second < 60) {
            const long long d = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
            const system_clock::time_point t(seconds(d * 86400 + hour * 3600 + minute * 60 + second));
            // 2026-02-30 comes back as another day: no such date.
            const std::tm back = utcCalendar(system_clock::to_time_t(t));
            if (back.tm_mday == day && back.tm_mon + 1 == month) return utcText(t);
        }
    }
    throw std::invalid_argument("\"" + text + "\" is not a time: give 2026-12-13, 2026-12-13T17:50, today, yesterday, "
                                "or an age such as 90m, 24h, 7d (times are UTC)");
}

std::string capcodeKey(const std::string& text) {
    std::string digits;
    for (const char c : text)
        if (c != ' ') digits += c;
    if (!allDigits(digits) || digits.size() > 7)
        throw std::invalid_argument("\"" + text + "\" is not a capcode: give up to 7 digits, such as 2000007");
    return std::string(7 - digits.size(), '0') + digits;
}

std::string tableShaKey(const std::string& text) {
    std::string hex = text;
    std::transform(hex.begin(), hex.end(), hex.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool isHex = std::all_of(hex.begin(), hex.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
    if (!isHex || hex.size() < 6 || hex.size() > 64)
        throw std::invalid_argument("\"" + text + "\" is not a SHA-256: give its 64 hex digits, or at least its first 6");
    return hex;
}

} // namespace nv::records
