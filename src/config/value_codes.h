#pragma once
// The value codes stored in the unit's blocks, each table written once: the
// order of the rows is the order of the items in the list that edits the
// field, so the same table gives the list its items and the image its codes.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace nv {

struct CodeItem {
    int code;
    const char* text;
};

inline constexpr CodeItem kTimeoutCodes[] = {
    {0, "Disable"}, {200, "1.5 min"}, {2, "2  min"}, {5, "5  min"},
    {10, "10 min"}, {15, "15 min"},   {30, "30 min"},
};

inline constexpr CodeItem kRepeatSeconds[] = {
    {0, "Disable"},      {30, "30  second"}, {45, "45  second"},
    {60, "60  second"},  {120, "2  min"},    {300, "5  min"},
};

inline constexpr CodeItem kHeartbeatCodes[] = {
    {0, "Disable"}, {1, "15 sec"}, {2, "30 sec"}, {3, "45 sec"},
    {4, "1 min"},   {8, "2 min"},  {16, "4 min"}, {24, "6 min"},
};

inline constexpr CodeItem kLedModes[] = {
    {0, "Timeout LED OFF"}, {1, "Timeout LED Flash"}, {2, "TX end LED OFF"},
};

inline constexpr CodeItem kBaudCodes[] = {
    {1, "512 bps"}, {2, "1200 bps"}, {3, "2400 bps"},
};

inline constexpr CodeItem kMessageTypes[] = {
    {1, "Alpha"}, {2, "Numeric"},
};

inline constexpr CodeItem kFunctionBits[] = {
    {0, "0  0"}, {1, "0  1"}, {2, "1  0"}, {3, "1  1"},
};

inline constexpr CodeItem kExpansionNumbers[] = {
    {0, "0"}, {1, "1"}, {2, "2"}, {3, "3"},
};

// List position of a code, or -1 when the code is not in the table.
int positionOfCode(std::span<const CodeItem> table, int code);

// Code at a list position, or -1 when the position is outside the table.
int codeAtPosition(std::span<const CodeItem> table, int position);

// The item texts, in list order.
std::vector<std::string> itemTexts(std::span<const CodeItem> table);

} // namespace nv
