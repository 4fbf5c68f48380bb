// nv820 on Windows against the simulated unit on a COM port of Wine
// (scripts/windows-test.sh: a healthy unit in NV_TEST_SERIAL_PORT, one that
// falls silent in NV_TEST_SILENT_UNIT_PORT, one whose line goes away in
// NV_TEST_VANISHING_CLI_PORT): the system's COM names, in the messages too,
// the backup folder under %LOCALAPPDATA%, and the program's exit codes.

#include "cli/backups.h"
#include "cli/cli_app.h"
#include "config/table_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace nv::test {
namespace {

namespace fs = std::filesystem;

struct CliResult {
    int code = -1;
    std::string out;
    std::string err;
};

CliResult nv820(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    CliResult r;
    r.code = cli::runCli(args, out, err, false);
    r.out = out.str();
    r.err = err.str();
    return r;
}

std::string portFrom(const char* variable) {
    const char* name = std::getenv(variable);
    return name == nullptr ? std::string() : std::string(name);
}

// The CSV with Key 7's capcode (its third field) changed.
std::string withKey7Capcode(std::string csv) {
    const std::size_t line = csv.find("\n7,");
    const std::size_t field = csv.find(',', csv.find(',', line + 1) + 1) + 1;
    const std::string capcode = csv.compare(field, 7, "2000042") == 0 ? "2000043" : "2000042";
    return csv.replace(field, 7, capcode);
}

// The installed program as a shell starts it; its exit status.
int programStatus(const std::string& arguments) {
    const std::string command = "\"" + std::string(NV820_PROGRAM) + "\" " + arguments + " >NUL 2>&1";
    return std::system(command.c_str());
}

TEST(CliWindows, ReadWriteVerifyWithTheBackupUnderLocalAppData) {
    const std::string port = portFrom("NV_TEST_SERIAL_PORT");
    if (port.empty()) GTEST_SKIP() << "no unit: NV_TEST_SERIAL_PORT names none";
    ScratchFolder files;
    ASSERT_EQ(_putenv_s("LOCALAPPDATA", files.str().c_str()), 0);
    EXPECT_EQ(cli::defaultBackupFolder(), files.path() / "NV820 Zeda" / "backups");

    const std::string before = files.file("before.tbl");
    const CliResult readUnit = nv820({"read", "--port", port, "-o", before});
    ASSERT_EQ(readUnit.code, 0) << readUnit.err << readUnit.out;
    ASSERT_EQ(fs::file_size(before), kTableFileSize);

    // A table one key's capcode away from what the unit holds.
    const std::string csv = files.file("keys.csv");
    ASSERT_EQ(nv820({"export-csv", before, csv}).code, 0);
    writeText(csv, withKey7Capcode(readText(csv)));
    const std::string changed = files.file("changed.tbl");
    fs::copy_file(before, changed);
    ASSERT_EQ(nv820({"import-csv", csv, changed}).code, 0);
    const std::string table = readText(changed);
    ASSERT_NE(table, readText(before));
    EXPECT_EQ(nv820({"verify", "--port", port, changed}).code, 1);

    // The port as a device path, as Windows programs also write it.
    const CliResult writeUnit = nv820({"write", "--port", "\\\\.\\" + port, changed});
    ASSERT_EQ(writeUnit.code, 0) << writeUnit.err << writeUnit.out;
    const fs::path backups = cli::defaultBackupFolder();
    std::vector<fs::path> saved(fs::directory_iterator(backups), fs::directory_iterator{});
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(saved[0].filename().string().starts_with(port + "-")) << saved[0];
    EXPECT_EQ(readText(saved[0].string()), readText(before));

    EXPECT_EQ(nv820({"verify", "--port", port, changed}).code, 0);
    const std::string after = files.file("after.tbl");
    ASSERT_EQ(nv820({"read", "--port", port, "-o", after}).code, 0);
    EXPECT_EQ(readText(after), table);
    _putenv_s("LOCALAPPDATA", "");
}

TEST(CliWindows, AUnitFallingSilentIsALinkFailureAndLeavesNoFile) {
    const std::string port = portFrom("NV_TEST_SILENT_UNIT_PORT");
    if (port.empty()) GTEST_SKIP() << "no unit: NV_TEST_SILENT_UNIT_PORT names none";
    ScratchFolder files;
    const CliResult readUnit = nv820({"read", "--port", port, "-o", files.file("unit.tbl")});
    EXPECT_EQ(readUnit.code, 3) << readUnit.err << readUnit.out;
    EXPECT_FALSE(fs::exists(files.file("unit.tbl")));
}

TEST(CliWindows, APortGoneMidReadIsNamedByItsComName) {
    const std::string port = portFrom("NV_TEST_VANISHING_CLI_PORT");
    if (port.empty()) GTEST_SKIP() << "no unit: NV_TEST_VANISHING_CLI_PORT names none";
    ScratchFolder files;
    const CliResult r = nv820({"read", "--port", port, "-o", files.file("unit.tbl")});
    EXPECT_EQ(r.code, 3) << r.err << r.out;
    const std::string said = r.out + r.err;
    EXPECT_NE(said.find("the port was lost (serial port error: "), std::string::npos) << said;
    EXPECT_NE(said.find("(" + port + "))"), std::string::npos) << said;
    EXPECT_EQ(said.find("/dev/"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(files.file("unit.tbl")));
}

TEST(CliWindows, PortNamesAreWindowsOwn) {
    for (const char* bad : {"COM0", "COM257", "COM012", "/dev/ttyUSB0", "\\\\.\\PhysicalDrive0"}) {
        const CliResult r = nv820({"identify", "--port", bad});
        EXPECT_EQ(r.code, 2) << bad << ": " << r.err << r.out;
        EXPECT_NE((r.err + r.out).find("COM1 to COM256"), std::string::npos) << bad << ": " << r.err << r.out;
    }
    const CliResult missing = nv820({"identify", "--port", "COM256"});
    EXPECT_EQ(missing.code, 3);
    EXPECT_NE((missing.out + missing.err).find("COM256: no such port. "), std::string::npos) << missing.out << missing.err;
    EXPECT_EQ((missing.out + missing.err).find("COM256: COM256"), std::string::npos) << missing.out << missing.err;
    EXPECT_NE((missing.out + missing.err).find("Device Manager"), std::string::npos) << missing.out << missing.err;

    const std::string port = portFrom("NV_TEST_SERIAL_PORT");
    if (port.empty()) return;
    const std::string spaced = port.substr(0, 3) + " " + port.substr(3);
    for (const std::string& name : {port, spaced, std::string("\\\\.\\") + port}) {
        const CliResult r = nv820({"identify", "--port", name});
        EXPECT_EQ(r.code, 0) << name << ": " << r.err << r.out;
    }
    // A port another program holds is not checked here: Wine lets a second
    // program open a COM port that Windows would refuse.
}

TEST(CliWindows, TheProgramsExitStatusIsAsOnLinux) {
    EXPECT_EQ(programStatus("--help"), 0);
    EXPECT_EQ(programStatus("frobnicate"), 2);
    EXPECT_EQ(programStatus("show C:\\nonexistent\\unit.tbl"), 2);
    EXPECT_EQ(programStatus("identify --port COM256"), 3);
    const std::string port = portFrom("NV_TEST_SERIAL_PORT");
    if (!port.empty()) {
        EXPECT_EQ(programStatus("identify --port " + port), 0);
    }
}

} // namespace
} // namespace nv::test
