/*
 * Collects every field of a table that breaks the editing rules into readable lines. It checks
 * each key's capcode and message length, then the LED sign and timeout capcodes, then each named
 * list field. checkCapcode turns a capcode verdict into one line, and an empty capcode is reported
 * as "empty" rather than by the verdict's own message.
 */
#include "cli/table_checks.h"

#include "report/key_row.h"
#include "report/named_fields.h"
#include "config/editing_rules.h"

namespace nv::cli {

namespace {

void checkCapcode(const std::string& name, const std::string& text, std::vector<std::string>& problems) {
    const CapcodeVerdict verdict = checkCapcodeText(text);
    if (verdict.check == CapcodeCheck::Valid) return;
    const char* why = verdict.check == CapcodeCheck::Empty ? "empty" : verdict.message();
    problems.push_back(name + " \"" + text + "\": " + why);
}

} // namespace

std::vector<std::string> tableContentProblems(const UnitImage& image) {
    std::vector<std::string> problems;
    // Each key can add up to two lines, one for its capcode and one for its message length, so a
    // table with bad keys gets a line per fault rather than stopping at the first.
    for (int key = 0; key < kKeyCount; ++key) {
        const KeyRow row = keyRow(image, key);
        checkCapcode(keyName(key) + " capcode", row.capcode, problems);
        if (row.messageLength > static_cast<int>(kMessageMaxLength))
            problems.push_back(keyName(key) + " message length " + std::to_string(row.messageLength) + ": over " +
                               std::to_string(kMessageMaxLength));
    }
    checkCapcode("LED Sign Capcode", capcodeText(image, kLedCapcodeIndex), problems);
    checkCapcode("Timeout Capcode", capcodeText(image, kTimeoutCapcodeIndex), problems);
    // A list value no item of its list stands for is shown as "code N".
    for (const NamedField& f : namedFields(image)) {
        if (f.value.starts_with("code "))
            problems.push_back(f.name + ": " + f.value + " is none of the list's values");
    }
    return problems;
}

} // namespace nv::cli
