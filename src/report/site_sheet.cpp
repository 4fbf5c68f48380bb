#include "report/site_sheet.h"

#include "common/utc_time.h"
#include "config/unit_text.h"
#include "config/value_codes.h"
#include "report/key_row.h"
#include "report/named_fields.h"
#include "synth/frequency.h"
#include "synth/pll_register_set.h"

#include <cstdio>
#include <optional>

namespace nv {

namespace {

// What a customer's configuration is; the firmware version and the model
// byte belong to the unit, not to the site.
bool onSheet(const NamedField& field) {
    return field.group == FieldGroup::Config && field.id != "config.firmware" && field.id != "config.diziModel";
}

// Texts without the quotes and escapes the command line's one-line form
// needs: the sheet is read, not parsed.
std::string settingValue(const NamedField& field) {
    return field.data.is_string() ? field.data.get<std::string>() : field.value;
}

std::string frequencyOf(const UnitImage& image) {
    UnitImage copy = image;  // unpacking only reads, but works on an image of its own
    PllRegisterSet registers(copy);
    registers.unpack();
    registers.setPrescalerFromRfP();
    const std::optional<std::int64_t> hertz = frequencyFromFields(registers);
    return hertz ? megahertzText(*hertz) : std::string(kUnknownFrequencyText);
}

// "0  1" as "0 1": the list's own text, its padding dropped.
std::string squeezed(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
    return out;
}

SheetKey sheetKey(const UnitImage& image, int key) {
    const KeyRow row = keyRow(image, key);
    SheetKey out;
    out.name = keyName(key);
    out.capcode = utf8FromUnitText(row.capcode);
    out.type = codeText(kMessageTypes, row.typeCode);
    out.functionBits = squeezed(codeText(kFunctionBits, row.functionBits));
    out.canned = row.canned == 1;
    if (out.canned) out.message = utf8FromUnitText(row.message);
    return out;
}

} // namespace

SiteSheet buildSiteSheet(const UnitImage& image, const std::string& fileName, const std::string& fileDate) {
    SiteSheet sheet;
    sheet.fileName = fileName;
    sheet.fileDate = fileDate;
    sheet.frequency = frequencyOf(image);
    // The window's Baud list shows the first key's code and sets every key's.
    sheet.baud = codeText(kBaudCodes, image.keyTable[0].baudCode);
    for (const NamedField& field : namedFields(image))
        if (onSheet(field)) sheet.settings.push_back({field.name, settingValue(field)});
    for (int key = 0; key < kKeyCount; ++key) sheet.keys.push_back(sheetKey(image, key));
    return sheet;
}

std::string sheetDate(std::time_t moment) {
    const std::tm calendar = utcCalendar(moment);
    char text[80];  // room for any int the calendar holds
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d UTC", calendar.tm_year + 1900, calendar.tm_mon + 1,
                  calendar.tm_mday, calendar.tm_hour, calendar.tm_min);
    return text;
}

std::string megahertzText(std::int64_t hertz) {
    std::string digits = std::to_string(hertz % 1'000'000);
    digits.insert(0, 6 - digits.size(), '0');
    while (digits.size() > 2 && digits.back() == '0') digits.pop_back();
    return std::to_string(hertz / 1'000'000) + "." + digits + " MHz";
}

} // namespace nv
