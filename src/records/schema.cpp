/*
 * Builds every SQL text the two stores run from one description. schemaStep gives the creation
 * statements, insertRecordSql and insertCapcodeSql the writes, and filterQuery a SELECT with its
 * parameters. insertValues and recordFromRow turn a record into parameter texts and a row back
 * into a record. All of them rest on one column order: insertColumns() for writing, and
 * selectColumns() (id first, then the same names) for reading. A new column must therefore appear
 * in insertColumns, in recordFromRow and in the CREATE TABLE of a new step.
 */
#include "records/schema.h"

#include "records/record_filter.h"

namespace nv::records {

namespace {

// A numbered placeholder: n = 3 gives "$3" for PostgreSQL and "?3" for SQLite, which accepts
// numbered parameters too.
std::string parameter(Dialect dialect, std::size_t n) {
    return dialect == Dialect::Postgres ? "$" + std::to_string(n) : "?" + std::to_string(n);
}

// Replaces {id} and {real} with the dialect's own words.
std::string dialectText(Dialect dialect, std::string text) {
    // Replaces every occurrence; the search resumes after the inserted word, so a replacement is
    // never scanned again.
    const auto replace = [&](const std::string& from, const std::string& to) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    };
    replace("{id}", dialect == Dialect::Postgres ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY");
    // {ref} is the type of a column that points at an id: the plain integer type matching the
    // BIGSERIAL or INTEGER key.
    replace("{ref}", dialect == Dialect::Postgres ? "BIGINT" : "INTEGER");
    replace("{real}", dialect == Dialect::Postgres ? "DOUBLE PRECISION" : "REAL");
    return text;
}

} // namespace

// Only version 1 has statements; any other version gives an empty list, with no version UPDATE
// either. The nv_schema row starts at 0, and the step's last statement sets it, after all the
// step's tables exist. The capcode table comes after unit_records because it references it.
std::vector<std::string> schemaStep(Dialect dialect, int version) {
    std::vector<std::string> step;
    if (version == 1) {
        // Times are UTC texts of one fixed form, so they sort and compare as
        // texts in both databases. The capcodes have a table of their own so
        // that "which unit pages 2000007" is an index look-up.
        step = {
            "CREATE TABLE nv_schema (version INTEGER NOT NULL)",
            "INSERT INTO nv_schema (version) VALUES (0)",
            "CREATE TABLE unit_records ("
            " id {id}, uid TEXT NOT NULL UNIQUE, time TEXT NOT NULL, station TEXT NOT NULL, os_user TEXT NOT NULL,"
            " port TEXT NOT NULL, device TEXT NOT NULL, adapter TEXT NOT NULL, adapter_serial TEXT NOT NULL,"
            " command TEXT NOT NULL, table_file TEXT NOT NULL, table_sha256 TEXT NOT NULL, capcodes TEXT NOT NULL,"
            " frequency_hz TEXT NOT NULL, firmware TEXT NOT NULL, model TEXT NOT NULL, result TEXT NOT NULL,"
            " detail TEXT NOT NULL, unit_state TEXT NOT NULL, backup TEXT NOT NULL, seconds {real} NOT NULL,"
            " tool_version TEXT NOT NULL)",
            "CREATE INDEX unit_records_time ON unit_records (time)",
            "CREATE INDEX unit_records_station_time ON unit_records (station, time)",
            "CREATE INDEX unit_records_table_sha ON unit_records (table_sha256)",
            "CREATE INDEX unit_records_result_time ON unit_records (result, time)",
            "CREATE TABLE unit_record_capcodes ("
            " record_id {ref} NOT NULL REFERENCES unit_records (id) ON DELETE CASCADE,"
            " key_index INTEGER NOT NULL, capcode TEXT NOT NULL, PRIMARY KEY (record_id, key_index))",
            "CREATE INDEX unit_record_capcodes_capcode ON unit_record_capcodes (capcode)",
        };
    }
    // Placeholders are filled once the list is built, so the version UPDATE appended next needs
    // none.
    for (std::string& s : step) s = dialectText(dialect, s);
    if (!step.empty()) step.push_back("UPDATE nv_schema SET version = " + std::to_string(version));
    return step;
}

// The order of the INSERT's parameters and of insertValues; the id is left to the database.
const std::vector<std::string>& insertColumns() {
    static const std::vector<std::string> columns{
        "uid",      "time",         "station",  "os_user",      "port",     "device",     "adapter",
        "adapter_serial", "command", "table_file", "table_sha256", "capcodes", "frequency_hz", "firmware",
        "model",    "result",       "detail",   "unit_state",   "backup",   "seconds",    "tool_version"};
    return columns;
}

const std::vector<std::string>& selectColumns() {
    // Built once, on first use, from insertColumns, so the two lists agree in order after the
    // leading id.
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> c{"id"};
        c.insert(c.end(), insertColumns().begin(), insertColumns().end());
        return c;
    }();
    return columns;
}

// With 21 columns this gives "... VALUES (?1, ..., ?21)". When the uid exists, DO NOTHING inserts
// nothing and RETURNING yields no row, which is how a caller tells a skipped record from a new
// one.
std::string insertRecordSql(Dialect dialect) {
    std::string names;
    std::string values;
    for (std::size_t i = 0; i < insertColumns().size(); ++i) {
        names += (i ? ", " : "") + insertColumns()[i];
        values += (i ? ", " : "") + parameter(dialect, i + 1);
    }
    return "INSERT INTO unit_records (" + names + ") VALUES (" + values + ") ON CONFLICT (uid) DO NOTHING RETURNING id";
}

std::string insertCapcodeSql(Dialect dialect) {
    return "INSERT INTO unit_record_capcodes (record_id, key_index, capcode) VALUES (" + parameter(dialect, 1) + ", " +
           parameter(dialect, 2) + ", " + parameter(dialect, 3) + ")";
}

// Each filter field that is set adds one condition; its '@' becomes the next parameter number.
// With since and station set, SQLite gets " WHERE time >= ?1 AND station = ?2" and parameters
// {since, station}. An empty filter adds no WHERE and selects all records.
FilterQuery filterQuery(Dialect dialect, const RecordFilter& filter) {
    FilterQuery q;
    std::string where;
    const auto add = [&](const std::string& condition, const std::string& value) {
        q.parameters.push_back(value);
        std::string c = condition;
        c.replace(c.find('@'), 1, parameter(dialect, q.parameters.size()));
        where += (where.empty() ? " WHERE " : " AND ") + c;
    };
    if (!filter.since.empty()) add("time >= @", filter.since);
    if (!filter.until.empty()) add("time < @", filter.until);
    if (!filter.station.empty()) add("station = @", filter.station);
    if (!filter.port.empty()) add("port = @", filter.port);
    if (!filter.result.empty()) add("result = @", filter.result);
    // Matches a record if any of its keys has this capcode, through the capcode index.
    if (!filter.capcode.empty())
        add("id IN (SELECT record_id FROM unit_record_capcodes WHERE capcode = @)", filter.capcode);
    if (!filter.tableSha.empty()) {
        // A whole SHA-256 is an equality; its start a range, so the index still serves.
        if (filter.tableSha.size() == 64) {
            add("table_sha256 = @", filter.tableSha);
        } else {
            add("table_sha256 >= @", filter.tableSha);
            // Hex digits run 0-9 and a-f, so appending 'g' gives a text just past every hash with
            // this start: prefix "ab12" selects table_sha256 >= 'ab12' and < 'ab12g'.
            add("table_sha256 < @", filter.tableSha + "g");
        }
    }
    std::string columns;
    for (std::size_t i = 0; i < selectColumns().size(); ++i) columns += (i ? ", " : "") + selectColumns()[i];
    // A limit of 0 means every matching record.
    if (filter.limit == 0) {
        q.sql = "SELECT " + columns + " FROM unit_records" + where + " ORDER BY time, id";
    } else {
        // The newest N, given oldest first like every other listing.
        q.sql = "SELECT * FROM (SELECT " + columns + " FROM unit_records" + where + " ORDER BY time DESC, id DESC LIMIT " +
                std::to_string(filter.limit) + ") AS newest ORDER BY time, id";
    }
    return q;
}

} // namespace nv::records

#include "records/unit_record.h"

#include <cstdlib>
#include <sstream>

namespace nv::records {

// os_user and uid are taken from the record's fields directly; every other column's text comes
// from columnText.
std::vector<std::string> insertValues(const UnitRecord& r) {
    std::vector<std::string> values;
    for (const std::string& column : insertColumns()) {
        if (column == "os_user") values.push_back(r.user);
        else if (column == "uid") values.push_back(r.uid);
        else values.push_back(columnText(r, column));
    }
    return values;
}

// Columns are matched by name in selectColumns order. A row shorter than the list leaves the rest
// of the record at its defaults.
UnitRecord recordFromRow(const std::vector<std::string>& row) {
    UnitRecord r;
    const auto& columns = selectColumns();
    for (std::size_t i = 0; i < columns.size() && i < row.size(); ++i) {
        const std::string& c = columns[i];
        const std::string& v = row[i];
        // atoll gives 0 for a text that is not a number.
        if (c == "id") r.id = std::atoll(v.c_str());
        else if (c == "uid") r.uid = v;
        else if (c == "time") r.time = v;
        else if (c == "station") r.station = v;
        else if (c == "os_user") r.user = v;
        else if (c == "port") r.port = v;
        else if (c == "device") r.device = v;
        else if (c == "adapter") r.adapter = v;
        else if (c == "adapter_serial") r.adapterSerial = v;
        else if (c == "command") r.command = v;
        else if (c == "table_file") r.tableFile = v;
        else if (c == "table_sha256") r.tableSha256 = v;
        else if (c == "capcodes") {
            // Each white-space-separated word of the column becomes one capcode, in order.
            std::istringstream words(v);
            for (std::string w; words >> w;) r.capcodes.push_back(w);
        } else if (c == "frequency_hz") r.frequency = v;
        else if (c == "firmware") r.firmware = v;
        else if (c == "model") r.model = v;
        else if (c == "result") r.result = v;
        else if (c == "detail") r.detail = v;
        else if (c == "unit_state") r.unitState = v;
        else if (c == "backup") r.backup = v;
        else if (c == "seconds") r.seconds = std::strtod(v.c_str(), nullptr);
        else if (c == "tool_version") r.toolVersion = v;
    }
    return r;
}

} // namespace nv::records
