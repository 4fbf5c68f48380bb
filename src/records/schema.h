#pragma once
// The records' tables, written once for both databases: what differs
// between SQLite and PostgreSQL (the row number's type, the real number's
// name, how a parameter is written) is filled in per dialect. Each version
// of the schema is a step from the one before, so an old store is brought
// up to date in order, in one transaction.

#include <string>
#include <vector>

namespace nv::records {

enum class Dialect { Sqlite, Postgres };

// The statements that take a store from version `version - 1` to `version`.
std::vector<std::string> schemaStep(Dialect dialect, int version);

// The version kept in the store (table nv_schema); created by step 1.
inline constexpr const char* kVersionQuery = "SELECT version FROM nv_schema";

// INSERT of one record, its values as parameters in the order of
// insertColumns(); a record whose uid is there already is skipped.
std::string insertRecordSql(Dialect dialect);
const std::vector<std::string>& insertColumns();

// INSERT of one capcode of a record: (record_id, key_index, capcode).
std::string insertCapcodeSql(Dialect dialect);

// The SELECT of the records a filter asks for, with its parameters (texts)
// in order; the columns are selectColumns().
struct FilterQuery {
    std::string sql;
    std::vector<std::string> parameters;
};
struct RecordFilter;
FilterQuery filterQuery(Dialect dialect, const RecordFilter& filter);
const std::vector<std::string>& selectColumns();

} // namespace nv::records

namespace nv::records {
struct UnitRecord;
// A record's values in the order of insertColumns(), as texts.
std::vector<std::string> insertValues(const UnitRecord& record);
// A record from a row in the order of selectColumns().
UnitRecord recordFromRow(const std::vector<std::string>& row);
} // namespace nv::records
