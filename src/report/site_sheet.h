#pragma once
// The site sheet: what an installer leaves with the customer, one page
// naming the table file, its frequency and baud, the configuration in words
// and the nineteen keys. Built here once from the image, free of any front
// end, so that the command line's HTML and the window's PDF and print say
// the same; each front end only lays it out.

#include "config/unit_image.h"

#include <ctime>
#include <string>
#include <vector>

namespace nv {

// One configuration setting: the label of its control and its value as the
// control shows it ("Heartbeat", "30 sec"; "Beep OFF", "on").
struct SheetSetting {
    std::string name;
    std::string value;
};

struct SheetKey {
    std::string name;          // "Key 1".."Key 16", "F1".."F3"
    std::string capcode;       // the seven stored characters, as UTF-8
    std::string type;          // "Alpha", "Numeric"
    std::string functionBits;  // "0 1"
    bool canned = false;
    std::string message;       // the canned message as UTF-8, line breaks as '\n'; "" when not canned
};

struct SiteSheet {
    std::string fileName;   // the table file's name, without its folders
    std::string fileDate;   // "2026-12-14 00:49 UTC"; "" when unknown
    std::string frequency;  // "433.92 MHz", or "?" when the fields give none
    std::string baud;       // the Baud list's text, "1200 bps"
    std::vector<SheetSetting> settings;
    std::vector<SheetKey> keys;  // all nineteen, in order
};

// The sheet of an image opened from fileName, last changed at fileDate.
SiteSheet buildSiteSheet(const UnitImage& image, const std::string& fileName, const std::string& fileDate);

// "2026-12-14 00:49 UTC" for a moment.
std::string sheetDate(std::time_t moment);

// "433.92 MHz", "152.0125 MHz": the frequency in megahertz with at least two
// decimals and no trailing zeros beyond them.
std::string megahertzText(std::int64_t hertz);

} // namespace nv
