// nv820's device commands against simulated units on pseudo-terminals.

#include "cli_rig.h"

#include "config/table_file.h"
#include "link/comm_port.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace nv::test {
namespace {

namespace fs = std::filesystem;

// Returns a file's characters as bytes, for byte-for-byte comparison with other files and with
// unit memory.
std::vector<std::uint8_t> fileBytes(const std::string& path) {
    const std::string text = readText(path);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A copy of a CSV export with Key 7's capcode changed.
std::string withKey7Capcode(const std::string& csv, const std::string& capcode) {
    std::string out = csv;
    const auto at = out.find("\n7,Key 7,");
    // The row prefix is nine characters long, so at + 9 is the capcode's first character; seven
    // characters are replaced, so the new capcode must also have seven, as 2000042 does.
    out.replace(at + 9, 7, capcode);
    return out;
}

TEST(CliDeviceCommands, ReadWriteVerifyRoundTripIsByteExactAndTheBackupHoldsTheUnitsFormerContents) {
    CliRig rig;
    const std::string before = rig.file("before.tbl");
    ASSERT_EQ(rig.run({"read", "--port", "COM1", "-o", before}).code, 0);
    // A table read from a unit has exactly kTableFileSize bytes.
    ASSERT_EQ(fs::file_size(before), kTableFileSize);

    // A table that differs from the unit in one key's capcode.
    const std::string csv = rig.file("keys.csv");
    ASSERT_EQ(rig.run({"export-csv", before, csv}).code, 0);
    writeText(csv, withKey7Capcode(readText(csv), "2000042"));
    const std::string changed = rig.file("changed.tbl");
    // import-csv updates an existing table, so it works on a copy of the read table and every byte
    // outside Key 7 stays the unit's.
    fs::copy_file(before, changed);
    ASSERT_EQ(rig.run({"import-csv", csv, changed}).code, 0);

    // verify exits 1 on a difference and lists it as file value -> unit value, here the edited
    // 2000042 against the unit's 1234566.
    const CliRun stale = rig.run({"verify", "--port", "COM1", changed});
    EXPECT_EQ(stale.code, 1);
    EXPECT_NE(stale.out.find("Key 7 capcode: 2000042 -> 1234566"), std::string::npos) << stale.out;

    const std::string backups = rig.file("backups");
    const CliRun write = rig.run({"write", "--port", "COM1", "--backup-dir", backups, changed});
    ASSERT_EQ(write.code, 0) << write.err << write.out;

    // The backup is what the unit held before, byte for byte.
    std::vector<fs::path> saved(fs::directory_iterator(backups), fs::directory_iterator{});
    ASSERT_EQ(saved.size(), 1u);
    // The backup's file name starts with the port it was read from.
    EXPECT_EQ(saved[0].filename().string().rfind("COM1-", 0), 0u);
    EXPECT_EQ(fileBytes(saved[0].string()), fileBytes(before));
    // The write output names the backup's full path.
    EXPECT_NE(write.out.find(saved[0].string()), std::string::npos) << write.out;
    // Customers' capcodes and messages: for the user's eyes only.
    EXPECT_EQ(fs::status(backups).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(saved[0]).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // The unit now holds the table: read back it is the same file, and its
    // database block is the file's.
    const std::string after = rig.file("after.tbl");
    ASSERT_EQ(rig.run({"read", "--port", "COM1", "-o", after}).code, 0);
    EXPECT_EQ(fileBytes(after), fileBytes(changed));
    const auto table = fileBytes(changed);
    // Only the first kBlockSize bytes of the table file form the database block the unit holds at
    // kDatabaseAddress.
    EXPECT_EQ(rig.unitBytes(0, kDatabaseAddress, kBlockSize), std::vector<std::uint8_t>(table.begin(), table.begin() + kBlockSize));
    const CliRun verify = rig.run({"verify", "--port", "COM1", changed});
    EXPECT_EQ(verify.code, 0) << verify.out << verify.err;
}

TEST(CliDeviceCommands, ReadRefusesToReplaceAFileWithoutForceAndTouchesNoUnit) {
    CliRig rig;
    const std::string existing = rig.file("unit.tbl");
    writeText(existing, "keep me");
    const CliRun r = rig.run({"read", "--port", "COM1", "-o", existing});
    // Exit code 2 marks a refused request, as against 1 for a differing verify or a failed write
    // in the other tests.
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--force"), std::string::npos);
    EXPECT_EQ(readText(existing), "keep me");
    // No request reached the simulated unit, so the refusal comes before the port is used.
    EXPECT_EQ(rig.unit(0).withUnit([](sim::SimulatedUnit& u) { return u.requestCount(); }), 0u);
}

// A file name is bytes: one that is not UTF-8 is reported whole, in hex
// beside the shown text, and printing it never fails after a unit was used.
TEST(CliDeviceCommands, NamesThatAreNotUtf8AreReportedLosslessly) {
    CliRig rig;
    // The name ends in a 0xff byte, which is not valid UTF-8.
    const std::string name = rig.file("x\xff.tbl");
    const CliRun read = rig.run({"read", "--port", "COM1", "-o", name, "--json"});
    ASSERT_EQ(read.code, 0) << read.err;
    const nlohmann::json doc = nlohmann::json::parse(read.out);
    std::string hex;
    for (const char c : name) {
        char two[3];
        // Each byte of the name, taken as unsigned, becomes two lowercase hex digits: the 0xff
        // byte gives ff.
        std::snprintf(two, sizeof two, "%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
        hex += two;
    }
    EXPECT_EQ(doc["output_hex"], hex);
    EXPECT_TRUE(fs::exists(name));

    // The backup folder's name is not UTF-8 either, so the backup path also needs its hex form.
    const std::string backups = rig.file("b\xfe");
    const std::string log = rig.file("log.jsonl");
    const CliRun write = rig.run({"write", "--port", "COM1", "--backup-dir", backups, "--log", log, "--json", name});
    ASSERT_EQ(write.code, 0) << write.err;
    const nlohmann::json written = nlohmann::json::parse(write.out);
    EXPECT_TRUE(written["units"][0].contains("backup_hex")) << write.out;
    // The whole log is parsed as one JSON document, so this single write left exactly one record
    // in it.
    const nlohmann::json logged = nlohmann::json::parse(readText(log));
    EXPECT_EQ(logged["backup_hex"], written["units"][0]["backup_hex"]);
    // find and rfind agree only when output_hex occurs once in the read output.
    EXPECT_EQ(read.out.find("output_hex"), read.out.rfind("output_hex"));
}

TEST(CliDeviceCommands, IdentifyShowsModelFirmwareAndSum) {
    CliRig rig;
    const CliRun r = rig.run({"identify", "--port", "COM1"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The model and firmware shown are the simulated unit's; checks out is the verdict on its sum.
    EXPECT_NE(r.out.find("Model:              NV820Dizi"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Firmware version:   1.05"), std::string::npos);
    EXPECT_NE(r.out.find("checks out"), std::string::npos);
}

TEST(CliDeviceCommands, WriteWithResetResetsTheUnitAfterTheWrite) {
    CliRig rig;
    const std::string table = rig.file("unit.tbl");
    ASSERT_EQ(rig.run({"read", "-p", "COM1", "-o", table}).code, 0);
    // -p is the short form of --port, and --no-backup writes without saving the unit's former
    // contents first.
    const CliRun r = rig.run({"write", "-p", "COM1", "--no-backup", "--reset", table});
    EXPECT_EQ(r.code, 0) << r.err;
    // The reset is reported on standard error.
    EXPECT_NE(r.err.find("Reset"), std::string::npos) << r.err;
}

TEST(CliDeviceCommands, PortsTellsWhereEachComNameLeadsAndWhetherItIsFree) {
    CliRig rig({sim::Faults{}, sim::Faults{}});
    // holder opens COM2 through the same ports folder and stays open until the test ends, which is
    // what makes COM2 show as busy.
    TCommPort holder(rig.ports.str());
    holder.OpenWith(19200, "COM2", 2);
    const CliRun r = rig.run({"ports"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Returns the line starting at the first match of start, without its newline, or an empty
    // string when there is no match.
    const auto lineOf = [&](const std::string& start) {
        const auto at = r.out.find(start);
        return at == std::string::npos ? std::string() : r.out.substr(at, r.out.find('\n', at) - at);
    };
    EXPECT_NE(lineOf("  COM 1: ").find(rig.unit(0).slavePath()), std::string::npos) << r.out;
    EXPECT_NE(lineOf("  COM 1: ").find("free"), std::string::npos) << r.out;
    EXPECT_NE(lineOf("  COM 2: ").find("busy"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Serial devices present:"), std::string::npos) << r.out;

    // The same facts for a script.
    const CliRun j = rig.run({"ports", "--json"});
    ASSERT_EQ(j.code, 0) << j.err;
    const auto doc = nlohmann::json::parse(j.out);
    // The JSON lists 16 COM entries although only two units are linked.
    ASSERT_EQ(doc["com_ports"].size(), 16u) << j.out;
    EXPECT_EQ(doc["com_ports"][0]["name"], "COM1");
    EXPECT_EQ(doc["com_ports"][0]["device"], rig.unit(0).slavePath());
    // The text form's access is whatever follows the last double space on COM 1's line, and it
    // must equal the JSON's.
    EXPECT_EQ(doc["com_ports"][0]["access"], lineOf("  COM 1: ").substr(lineOf("  COM 1: ").rfind("  ") + 2));
    EXPECT_NE(doc["com_ports"][1]["access"].get<std::string>().find("busy"), std::string::npos) << j.out;
}

TEST(CliDeviceCommands, TheTraceRecordsEveryRequestAndAnswerWithDirection) {
    CliRig rig;
    const std::string trace = rig.file("wire.log");
    // --trace is a global option, given before the subcommand.
    ASSERT_EQ(rig.run({"--trace", trace, "reset", "--port", "COM1"}).code, 0);
    const std::string text = readText(trace);
    // The reset text out, the acknowledgement in.
    EXPECT_NE(text.find(" COM1 TX 43 56 54 58 52 45 53 54 3D 0D\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" COM1 RX 06\n"), std::string::npos) << text;
}

TEST(CliDeviceCommands, ThreeUnitsAtOnceAndOnlyTheFaultyOneFails) {
    sim::Faults rejecting;
    rejecting.rejectCommand = 0x11;  // every write
    // The rejecting unit is the second one added, so it sits behind COM2.
    CliRig rig({sim::Faults{}, rejecting, sim::Faults{}});
    const std::string table = rig.file("unit.tbl");
    ASSERT_EQ(rig.run({"read", "--port", "COM1", "-o", table}).code, 0);
    const CliRun r = rig.run({"write", "--no-backup", "--port", "COM1", "--port", "COM2", "--port", "COM3", table});
    // One failing unit makes the whole run exit 1, while the others are still written.
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("COM1  done"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("COM2  FAILED"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("COM3  done"), std::string::npos) << r.out;
    const auto database = fileBytes(table);
    // Indices 0 and 2 are the units behind COM1 and COM3.
    for (std::size_t unit : {0u, 2u})
        EXPECT_EQ(rig.unitBytes(unit, kDatabaseAddress, kBlockSize),
                  std::vector<std::uint8_t>(database.begin(), database.begin() + kBlockSize));
}

TEST(CliDeviceCommands, ProgramImageWritesTheImageAreaAndRefusesAFileWithoutData) {
    CliRig rig;
    const std::string image = rig.file("image.s29");
    // An S-record file: a header, one S2 data record carrying four bytes for address 0xE0000, and
    // an end record.
    writeText(image, "S0030000FC\nS2080E0000112233445566\nS804000000FB\n");
    const CliRun r = rig.run({"program-image", "--port", "COM1", image});
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(rig.unitBytes(0, 0xE0000, 4), (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0x44}));

    const std::string empty = rig.file("empty.s29");
    // Header and end records only, with no data record: refused with exit code 2 and a no data
    // message.
    writeText(empty, "S0030000FC\nS804000000FB\n");
    const CliRun refused = rig.run({"program-image", "--port", "COM1", empty});
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.err.find("no data"), std::string::npos) << refused.err;
}

} // namespace
} // namespace nv::test
