#pragma once
// What the help says where the platforms differ: how a unit's port is named,
// where backups go, and the ports folder, which only POSIX systems have. Each
// platform's file says what holds there, so no help sends a Windows user to a
// device path or a Linux folder.

#include <string>

namespace CLI {
class App;
class Option;
}

namespace nv::cli::help {

extern const char* const kOnePort;       // --port of a command on one unit
extern const char* const kSeveralPorts;  // --port of a command on several
extern const char* const kBackupDir;     // --backup-dir, naming the default folder

// --ports-dir where COM names resolve through a ports folder; nothing on
// Windows (null).
CLI::Option* addPortsDirOption(CLI::App& app, std::string& portsDir);

} // namespace nv::cli::help
