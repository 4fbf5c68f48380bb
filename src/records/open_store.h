#pragma once
// Which store the records go to, from what the user chose: nothing for the
// default SQLite file in the user's data folder, a postgresql:// (or
// postgres://) address for a server (with its outbox beside the default
// file), anything else the path of an SQLite file.

#include "records/record_store.h"

#include <filesystem>
#include <memory>
#include <string>

namespace nv::records {

// Whether this build keeps records at all (not yet on Windows).
bool recordsAvailable();

// The user's data folder for the tool: ${XDG_DATA_HOME:-~/.local/share}/nv820-zeda.
// Throws RecordError when no home folder is known.
std::filesystem::path dataFolder();

// ~/.local/share/nv820-zeda/records.sqlite, and the outbox of a station
// whose records go to a server.
std::filesystem::path defaultRecordsFile();
std::filesystem::path outboxFile();

// Whether `where` names a server.
bool isServerAddress(const std::string& where);

// Opens (creating the data folder, private to the user, where need be);
// throws RecordError.
std::unique_ptr<RecordStore> openRecordStore(const std::string& where);

} // namespace nv::records
