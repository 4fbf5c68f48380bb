#pragma once
// The one interface behind which the records are kept: an SQLite file on
// one PC, or a PostgreSQL server shared by a line of stations (with an
// SQLite outbox for the times the server is away). Command-line tool and
// window both add and list records through it.

#include "records/record_filter.h"
#include "records/unit_record.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace nv::records {

// A store that cannot be opened, created, upgraded, written or read; the
// text says which store and why, in a user's words.
class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What became of a record handed to add().
struct AddOutcome {
    // Records kept locally that the server has not taken yet (0 for a
    // store without a server).
    std::size_t waiting = 0;
    // Why the server did not take them, when it did not.
    std::string serverProblem;
};

class RecordStore {
public:
    virtual ~RecordStore() = default;
    // Commits the record (durably: it survives a power cut) before it
    // returns; throws RecordError when it could not be kept at all.
    // Safe to call from several threads.
    virtual AddOutcome add(const UnitRecord& record) = 0;
    // Oldest first; throws RecordError.
    virtual std::vector<UnitRecord> find(const RecordFilter& filter) = 0;
    // Where the records are, for messages: a file's path, or the server
    // without its password.
    virtual std::string where() const = 0;
};

// The schema version this tool creates and reads; an older store is
// upgraded on opening, a newer one refused.
inline constexpr int kSchemaVersion = 1;

} // namespace nv::records
