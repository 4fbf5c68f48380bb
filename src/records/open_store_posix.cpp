#include "records/open_store.h"

#include "common/home_folder.h"
#include "records/server_store.h"
#include "records/sqlite_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace nv::records {

namespace fs = std::filesystem;

namespace {

// The records name customers' capcodes: the folder is the user's alone, and
// one that exists must be the user's and closed to others.
void preparePrivateFolder(const fs::path& folder) {
    const auto refuse = [&](const std::string& why) {
        return RecordError("the records folder " + folder.string() + " " + why +
                           "; give a records file with --records FILE, or --no-records");
    };
    std::error_code ec;
    if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw refuse(std::string("cannot be made (") + std::strerror(errno) + ")");
    struct stat s {};
    if (::lstat(folder.c_str(), &s) != 0 || !S_ISDIR(s.st_mode)) throw refuse("is not a folder");
    if (s.st_uid != ::geteuid()) throw refuse("belongs to another user");
    if ((s.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        throw refuse(std::string("cannot be closed to other users (") + std::strerror(errno) + ")");
}

} // namespace

bool recordsAvailable() { return true; }

fs::path dataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && *data == '/') return fs::path(data) / "nv820-zeda";
    const std::optional<fs::path> home = homeFolder();
    if (!home) throw RecordError("no home folder is known for the records; give a file with --records FILE, or --no-records");
    return *home / ".local" / "share" / "nv820-zeda";
}

fs::path defaultRecordsFile() { return dataFolder() / "records.sqlite"; }
fs::path outboxFile() { return dataFolder() / "records-outbox.sqlite"; }

bool isServerAddress(const std::string& where) {
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

std::unique_ptr<RecordStore> openRecordStore(const std::string& where) {
    if (isServerAddress(where)) {
        preparePrivateFolder(dataFolder());
        return std::make_unique<ServerStore>(where, outboxFile());
    }
    if (where.empty()) {
        preparePrivateFolder(dataFolder());
        return std::make_unique<SqliteStore>(defaultRecordsFile());
    }
    return std::make_unique<SqliteStore>(where);
}

} // namespace nv::records
