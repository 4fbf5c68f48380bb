#pragma once
// The CSV text format (RFC 4180: commas, double quotes doubled inside quoted
// fields, line breaks allowed inside them), with the physical line each
// record starts on so that errors can name it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nv::cli {

struct CsvRecord {
    std::size_t line = 0;  // 1-based line the record starts on
    std::vector<std::string> fields;
};

// Throws CliError (bad input) for text that is not UTF-8 or a quote left open,
// naming the line. A UTF-8 byte order mark at the start is dropped; blank
// lines are skipped.
std::vector<CsvRecord> parseCsv(std::string_view text);

// One field as it goes into a record: quoted when it must be.
std::string csvField(const std::string& value);

} // namespace nv::cli
