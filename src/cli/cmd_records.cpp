// nv820 records: the record of every unit, looked up by time, station, port,
// capcode, result or table, as a table, CSV, JSON or an HTML report.

#include "cli/cli_context.h"
#include "cli/csv_text.h"
#include "cli/name_option.h"
#include "cli/output_files.h"
#include "cli/record_keeping.h"
#include "records/record_filter.h"
#include "records/record_report.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace nv::cli {

namespace {

// limit 0 means no limit. Empty strings mean the matching filter is not applied.
struct RecordsOptions {
    std::string since;
    std::string until;
    std::string station;
    std::string port;
    std::string capcode;
    std::string result;
    std::string tableSha;
    std::size_t limit = 0;
    bool csv = false;
    bool json = false;
    std::string report;
    bool force = false;
};

// Time bounds are resolved against one "now", so forms like 24h or yesterday are relative to the
// moment the command runs.
records::RecordFilter filterFrom(const RecordsOptions& o) {
    records::RecordFilter f;
    const auto now = std::chrono::system_clock::now();
    try {
        if (!o.since.empty()) f.since = records::utcBound(o.since, now);
        if (!o.until.empty()) f.until = records::utcBound(o.until, now);
        if (!o.capcode.empty()) f.capcode = records::capcodeKey(o.capcode);
        if (!o.tableSha.empty()) f.tableSha = records::tableShaKey(o.tableSha);
    } catch (const std::invalid_argument& e) {
        throw CliError(ExitCode::BadInput, e.what());
    }
    f.station = o.station;
    f.port = o.port;
    f.result = o.result;
    f.limit = o.limit;
    return f;
}

// What was asked for, in words, for the report's heading.
std::string filterWords(const records::RecordFilter& f, const std::string& where) {
    std::string words = "Records in " + where;
    const auto add = [&](const std::string& name, const std::string& value) {
        if (!value.empty()) words += "; " + name + " " + value;
    };
    add("since", f.since);
    add("until", f.until);
    add("station", f.station);
    add("port", f.port);
    add("capcode", f.capcode);
    add("result", f.result);
    add("table SHA-256", f.tableSha);
    if (f.limit) words += "; the newest " + std::to_string(f.limit);
    return words;
}

void printTable(std::ostream& out, const std::vector<records::UnitRecord>& rows) {
    const std::vector<std::string> heads{"TIME", "STATION", "PORT", "COMMAND", "RESULT", "SECONDS", "TABLE", "DETAIL"};
    std::vector<std::vector<std::string>> cells;
    for (const records::UnitRecord& r : rows) {
        char seconds[32];
        // Seconds are shown to one decimal, so 12.34 prints as "12.3".
        std::snprintf(seconds, sizeof seconds, "%.1f", r.seconds);
        std::string table = r.tableFile.empty() ? "-" : std::filesystem::path(r.tableFile).filename().string();
        // Only the first 12 hex characters of the SHA are shown, enough to tell tables apart in a
        // terminal.
        if (!r.tableSha256.empty()) table += " " + r.tableSha256.substr(0, 12);
        std::string detail = r.detail;
        if (!r.unitState.empty()) detail += (detail.empty() ? "unit " : "; unit ") + r.unitState;
        cells.push_back({r.time, r.station, r.port, r.command, r.result, seconds, table, detail});
    }
    std::vector<std::size_t> width;
    for (const std::string& h : heads) width.push_back(h.size());
    for (const auto& row : cells)
        for (std::size_t i = 0; i + 1 < row.size(); ++i) width[i] = std::max(width[i], row[i].size());
    const auto line = [&](const std::vector<std::string>& row) {
        std::string text;
        for (std::size_t i = 0; i < row.size(); ++i) {
            text += row[i];
            // Each column is padded to its widest cell plus two spaces. For example, with a PORT
            // width of 5 from "COM12", "COM3" is followed by 5-4+2 = 3 spaces.
            if (i + 1 < row.size()) text += std::string(width[i] - row[i].size() + 2, ' ');
        }
        out << text << "\n";
    };
    line(heads);
    for (const auto& row : cells) line(row);
    out << rows.size() << " record" << (rows.size() == 1 ? "" : "s") << "\n";
}

void printCsv(std::ostream& out, const std::vector<records::UnitRecord>& rows) {
    const auto& columns = records::recordColumns();
    std::string head;
    for (const std::string& c : columns) head += (head.empty() ? "" : ",") + c;
    // Lines end in CRLF, and every field goes through csvField, so commas and quotes in a detail
    // stay inside one field.
    out << head << "\r\n";
    for (const records::UnitRecord& r : rows) {
        std::string line;
        for (std::size_t i = 0; i < columns.size(); ++i) line += (i ? "," : "") + csvField(records::columnText(r, columns[i]));
        out << line << "\r\n";
    }
}

void printJson(std::ostream& out, const std::vector<records::UnitRecord>& rows) {
    nlohmann::ordered_json doc = nlohmann::ordered_json::array();
    for (const records::UnitRecord& r : rows) {
        nlohmann::ordered_json row;
        for (const std::string& c : records::recordColumns()) {
            // capcodes and seconds keep their own JSON types (array and number). Every other
            // column is text, as in the CSV.
            if (c == "capcodes") row[c] = r.capcodes;
            else if (c == "seconds") row[c] = r.seconds;
            else row[c] = records::columnText(r, c);
        }
        doc.push_back(row);
    }
    // The replace error handler puts U+FFFD in place of invalid UTF-8 in record text, instead of
    // the dump throwing.
    out << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

} // namespace

void addRecordsCommand(CLI::App& app, CliContext& context, CommandAction& action) {
    auto o = std::make_shared<RecordsOptions>();
    CLI::App* sub = app.add_subcommand(
        "records", "List the record of every unit (time, station, port, table, capcodes, result), or report on it");
    sub->add_option("--since", o->since, "From this time on (UTC): 2026-12-13, 2026-12-13T08:00, today, yesterday, 24h, 7d")
        ->option_text("TIME");
    sub->add_option("--until", o->until, "Before this time (UTC), in the same forms")->option_text("TIME");
    sub->add_option("--station", o->station, "Only this station's records")->option_text("NAME");
    sub->add_option("--port", o->port, "Only units on this port, as it was named (COM3, /dev/ttyUSB0)")->option_text("PORT");
    sub->add_option("--capcode", o->capcode, "Only units that page this capcode")->option_text("CAPCODE");
    sub->add_option("--result", o->result, "Only this result: ok, differs, refused, no-handshake, failed, ...")
        ->option_text("KIND");
    sub->add_option("--table-sha", o->tableSha, "Only units given (or found holding) this table: its SHA-256, or its start")
        ->option_text("SHA");
    sub->add_option("--limit", o->limit, "Only the newest N")->option_text("N")->check(CLI::PositiveNumber);
    sub->add_flag("--csv", o->csv, "Print CSV, one line per record, every field");
    sub->add_flag("--json", o->json, "Print one JSON array, every field");
    sub->add_option("--report", o->report, "Write an HTML report of the records to FILE (one page, no scripts)")
        ->option_text("FILE")
        ->check(nonEmptyName());
    sub->add_flag("--force", o->force, "Replace the report file if it exists");
    sub->callback([&context, &action, o] {
        action = [&context, o] {
            // The order matters: option clashes, filter parsing and the report path are all
            // checked before the record store is opened.
            if (o->csv && o->json) throw CliError(ExitCode::BadInput, "--csv and --json: give one of them");
            const records::RecordFilter filter = filterFrom(*o);
            if (!o->report.empty()) checkOutputPath(o->report, o->force);
            if (chosenRecordStore(context) == "off")
                throw CliError(ExitCode::BadInput, "records are off (--no-records or NV820_RECORDS=off): there is nothing to list");
            context.openRecords();
            // openRecords can leave records null; that is the case when the build keeps no record
            // store.
            if (!context.records)
                throw CliError(ExitCode::BadInput, "this build of the tool keeps no records");
            std::vector<records::UnitRecord> rows;
            try {
                rows = context.records->find(filter);
            } catch (const records::RecordError& e) {
                // A failure of the store itself exits with the LinkFailure status, not BadInput.
                throw CliError(ExitCode::LinkFailure, e.what());
            }
            // A report replaces the listing: with --report, nothing goes to the standard output,
            // even if --csv or --json was also given.
            if (!o->report.empty()) {
                writeTextFile(o->report,
                              records::reportHtml(rows, filterWords(filter, context.records->where()),
                                                  records::utcText(std::chrono::system_clock::now())));
                context.err << "Report of " << rows.size() << " record(s) written to " << o->report << "\n";
                return exitStatus(ExitCode::Done);
            }
            if (o->csv) printCsv(context.out, rows);
            else if (o->json) printJson(context.out, rows);
            else printTable(context.out, rows);
            return exitStatus(ExitCode::Done);
        };
    });
}

} // namespace nv::cli
