#include "records/open_store.h"

// The Windows build has neither SQLite nor libpq yet (Debian ships neither
// for mingw-w64): it keeps no records, and says so when asked for them.

namespace nv::records {

namespace {
constexpr const char* kNotHere = "records are not kept by this Windows build of the tool yet";
} // namespace

bool recordsAvailable() { return false; }
std::filesystem::path dataFolder() { throw RecordError(kNotHere); }
std::filesystem::path defaultRecordsFile() { throw RecordError(kNotHere); }
std::filesystem::path outboxFile() { throw RecordError(kNotHere); }
bool isServerAddress(const std::string& where) {
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}
std::unique_ptr<RecordStore> openRecordStore(const std::string&) { throw RecordError(kNotHere); }

} // namespace nv::records
