// nv820's file commands: diff, show, CSV export and import, and what they
// do with bad input.

#include "cli_rig.h"

#include "cli/cli_app.h"
#include "report/field_diff.h"
#include "cli/table_io.h"
#include "cli/unit_session.h"
#include "config/editing_rules.h"
#include "config/table_file.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace nv::test {
namespace {

namespace fs = std::filesystem;

// A table file of the start-up image, with whatever a test changes.
std::string saveImage(const ScratchFolder& folder, const std::string& name, UnitImage image) {
    // The image comes by value, so a caller's copy stays as it was; a failed save is only noted by
    // EXPECT, so the path still comes back and the test goes on to report its own failures too.
    const std::string path = folder.file(name);
    EXPECT_EQ(saveTableFile(image, path), SaveResult::Saved);
    return path;
}

// Four changes of four kinds (a key's capcode, a list setting, a switch and a synthesiser register
// field) give four diff lines, in this order.
TEST(CliFileCommands, DiffNamesExactlyTheChangedFields) {
    ScratchFolder folder;
    UnitImage a = cli::freshImage();
    UnitImage b = a;
    // Keys are counted from 0 here, so index 6 is the one diff calls "Key 7".
    applyCapcodeExit(b, 6, "2000042");
    applyConfigList(b, ConfigList::Heartbeat, 2);
    applyConfigSwitch(b, ConfigSwitch::BeepOff, true);
    // RF_CPG is bits 19..16 of R3.
    b.setPllWord(3, (b.pllWord(3) & ~0xF0000u) | (15u << 16));
    const std::string fileA = saveImage(folder, "a.tbl", a);
    const std::string fileB = saveImage(folder, "b.tbl", b);

    const CliRun r = CliRig::runPlain({"diff", fileA, fileB});
    // diff exits 1 when the files differ and 0 when they match, as the same-file run below checks.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out,
              "Key 7 capcode: 1234566 -> 2000042\n"
              "Heartbeat: Disable -> 30 sec\n"
              "Beep OFF: off -> on\n"
              "RF_CPG: 9 -> 15\n");
    EXPECT_EQ(CliRig::runPlain({"diff", fileA, fileA}).code, 0);

    const CliRun j = CliRig::runPlain({"diff", "--json", fileA, fileB});
    EXPECT_EQ(j.code, 1);
    const auto doc = nlohmann::json::parse(j.out);
    EXPECT_TRUE(doc["differ"]);
    EXPECT_EQ(doc["differences"].size(), 4u) << j.out;
    // Scripts find a field by its identifier and read values as values.
    EXPECT_EQ(doc["differences"][0]["field"], "key7.capcode");
    EXPECT_EQ(doc["differences"][0]["text"], "Key 7 capcode: 1234566 -> 2000042");
    EXPECT_EQ(doc["differences"][1]["field"], "config.heartbeat");
    EXPECT_EQ(doc["differences"][1]["to"], (nlohmann::json{{"code", 2}, {"text", "30 sec"}}));
    EXPECT_EQ(doc["differences"][2]["to"], true);
    EXPECT_EQ(doc["differences"][3]["field"], "synth.RF_CPG");
    EXPECT_EQ(doc["differences"][3]["to"], 15);
    EXPECT_FALSE(nlohmann::json::parse(CliRig::runPlain({"diff", "--json", fileA, fileA}).out)["differ"]);
}

TEST(CliFileCommands, DiffNamesTheFrequencyWithItsRegisterFields) {
    ScratchFolder folder;
    UnitImage a = cli::freshImage();
    UnitImage b = a;
    // The same channel spacing one step up: RF_FN of R0 + 1.
    b.setPllWord(0, b.pllWord(0) + 2);
    const CliRun r = CliRig::runPlain({"diff", saveImage(folder, "a.tbl", a), saveImage(folder, "b.tbl", b)});
    EXPECT_EQ(r.code, 1);
    // The diff gives the frequency worked out from the registers as well as the raw register field
    // behind it.
    EXPECT_NE(r.out.find("Frequency: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("R0 RF_FN: "), std::string::npos) << r.out;
}

// Whatever byte of a table a unit would be given changes, diff says so.
TEST(CliFileCommands, NoChangedByteGoesUnreported) {
    // XOR with 0x5A changes four bits of every byte, so no flipped byte can keep its old value.
    const UnitImage a = cli::freshImage();
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        UnitImage b = a;
        b.databaseImage[i] ^= 0x5A;
        // The key table is built again from the changed database bytes, so the comparison sees the
        // change through the keys as well as through the raw block.
        b.loadKeysFromDatabase();
        EXPECT_FALSE(fieldDifferences(a, b).empty()) << "database byte " << i;
    }
    for (std::size_t i = 0; i < kConfigSettingsSize; ++i) {
        UnitImage b = a;
        b.workingConfig[i] ^= 0x5A;
        EXPECT_FALSE(fieldDifferences(a, b).empty()) << "configuration byte " << i;
    }
}

TEST(CliFileCommands, ShowJsonHoldsEveryKeyFieldFrequencyAndRegisterWord) {
    ScratchFolder folder;
    UnitImage image = cli::freshImage();
    // Index 2 is the key that shows as "Key 3" and sits at json["keys"][2].
    applyCanned(image, 2, true);
    storeMessage(image, 2, storedMessageText("Gate\nopen"));
    const CliRun r = CliRig::runPlain({"show", "--json", saveImage(folder, "u.tbl", image)});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto json = nlohmann::json::parse(r.out);
    // Keys run from index 0 to 18, and the last of the 19 is F3.
    ASSERT_EQ(json["keys"].size(), 19u);
    const auto& key3 = json["keys"][2];
    EXPECT_EQ(key3["message"], "Gate\nopen");
    EXPECT_EQ(key3["canned"], true);
    EXPECT_EQ(key3["message_length"], 10);  // the line break is stored as two bytes
    EXPECT_EQ(key3["type"]["code"], image.keyTable[2].messageType);
    EXPECT_EQ(key3["baud"]["bps"], 1200);
    EXPECT_EQ(key3["baud"]["text"], "1200 bps");
    EXPECT_EQ(json["keys"][18]["id"], "f3");
    EXPECT_EQ(json["keys"][18]["key"], "F3");
    // Configuration fields under identifiers, not captions.
    const auto& config = json["config"];
    EXPECT_EQ(config["ledCapcode"], "1234610");
    EXPECT_EQ(config["keyTimeout"]["code"], 5);
    EXPECT_EQ(config["keyTimeout"]["text"], "5  min");
    EXPECT_EQ(config["invertPolarity"], true);
    EXPECT_EQ(config["diziModel"], 1);
    // Read from a file, the firmware field comes out null rather than as a string.
    EXPECT_TRUE(config["firmware"].is_null());
    EXPECT_EQ(json["register_words"].size(), 8u);
    EXPECT_TRUE(json["register_words"][0].is_number());
    // The eight register words hold 42 named fields in all, each listed under its own name.
    EXPECT_EQ(json["register_fields"].size(), 42u);
    EXPECT_TRUE(json["register_fields"]["RF_CPG"].is_number());
    EXPECT_TRUE(json["frequency_hz"].is_number_integer());

    const CliRun text = CliRig::runPlain({"show", folder.file("u.tbl")});
    // The text form shows the message in quotes with the line break written as \n.
    EXPECT_NE(text.out.find("Key 3 message: \"Gate\\nopen\"") , std::string::npos) << text.out;
}

// The image covers the edge cases a CSV has to carry: the smallest capcode, 8; a message with a
// comma, quotes, a line break and a byte above 0x7F; a second message type; function bits on the
// last key; and a baud code other than the start-up one.
TEST(CliFileCommands, CsvExportThenImportIsTheIdentity) {
    ScratchFolder folder;
    UnitImage image = cli::freshImage();
    applyCapcodeExit(image, 0, "8");
    applyCanned(image, 4, true);
    storeMessage(image, 4, storedMessageText("Caf\xE9, \"quoted\"\nline two"));
    applyMessageType(image, 7, 1);
    applyCanned(image, 7, true);
    storeMessage(image, 7, "123 [U]-");
    applyFunctionBits(image, 18, 3);
    applyBaud(image, 2);
    const std::string table = saveImage(folder, "u.tbl", image);
    // The file is compared byte for byte, so an import that parses back to the same fields but
    // stores them in other bytes still fails.
    const auto before = readText(table);

    const std::string csv = folder.file("keys.csv");
    ASSERT_EQ(CliRig::runPlain({"export-csv", table, csv}).code, 0);
    // import-csv writes over the very table the CSV came from.
    ASSERT_EQ(CliRig::runPlain({"import-csv", csv, table}).code, 0);
    EXPECT_EQ(readText(table), before);
}

// A sheet that could never be one (a sparse file of 600 MB took gigabytes
// of memory once) is refused from its size, and nothing is made.
TEST(CliFileCommands, ACsvLargerThanAnySheetIsRefusedUnread) {
    // Exit 2 and the "1024 KB" message show the size is checked before anything is read, and no
    // table is made.
    ScratchFolder folder;
    const std::string csv = folder.file("huge.csv");
    writeText(csv, "");
    // The empty file is grown to 600 MiB without any of its bytes being written.
    fs::resize_file(csv, 600u * 1024 * 1024);
    const CliRun r = CliRig::runPlain({"import-csv", csv, folder.file("made.tbl")});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("larger than 1024 KB"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(folder.file("made.tbl")));
}

// Only the permission bits of a file written over pass to the new one: a
// setuid table stays no program anyone runs with root's rights.
TEST(CliFileCommands, WritingOverAFileKeepsNoSetuidBits) {
    ScratchFolder folder;
    const std::string table = saveImage(folder, "u.tbl", cli::freshImage());
    const std::string csv = folder.file("keys.csv");
    ASSERT_EQ(CliRig::runPlain({"export-csv", table, csv}).code, 0);
    // Both files get setuid bits (the table gets setgid too) before each of them is written over.
    fs::permissions(table, fs::perms::all | fs::perms::set_uid | fs::perms::set_gid);
    fs::permissions(csv, fs::perms::all | fs::perms::set_uid);
    ASSERT_EQ(CliRig::runPlain({"import-csv", csv, table}).code, 0);
    // --force lets export-csv write over the CSV made above, now that it carries setuid bits.
    ASSERT_EQ(CliRig::runPlain({"export-csv", "--force", table, csv}).code, 0);
    // perms::all is 0777: read, write and run for everyone, with no setuid or setgid bits left.
    EXPECT_EQ(fs::status(table).permissions(), fs::perms::all);
    EXPECT_EQ(fs::status(csv).permissions(), fs::perms::all);
}

// The reason is matched as a substring of the error, so a row needs only a telling piece of the
// message.
struct BadCsvRow {
    const char* name;
    std::string row;   // replaces Key 5's row
    const char* reason;
};

class CliBadCsv : public ::testing::TestWithParam<BadCsvRow> {};

TEST_P(CliBadCsv, IsRefusedWithItsLineNumberAndNothingIsWritten) {
    ScratchFolder folder;
    const std::string table = saveImage(folder, "u.tbl", cli::freshImage());
    const auto before = readText(table);
    const std::string csv = folder.file("keys.csv");
    ASSERT_EQ(CliRig::runPlain({"export-csv", table, csv}).code, 0);
    std::string text = readText(csv);
    // The exported CSV ends its lines with CRLF; +2 skips that pair to the row's first byte, and
    // the replaced span stops before the next CRLF, so the line keeps its ending.
    const auto start = text.find("\r\n5,Key 5,") + 2;
    text.replace(start, text.find("\r\n", start) - start, GetParam().row);
    writeText(csv, text);

    const CliRun r = CliRig::runPlain({"import-csv", csv, table});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("line 6: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(GetParam().reason), std::string::npos) << r.err;
    // A refused import leaves the table byte for byte as it was.
    EXPECT_EQ(readText(table), before);
}

// A row has eight columns: number, name, capcode, type, a numeric column, canned, baud and
// message; each case breaks one rule, such as a capcode of 7 below the 8 minimum, a 2400 that
// clashes with the other keys' 1200, or Key 4's number used a second time.
INSTANTIATE_TEST_SUITE_P(
    Rows, CliBadCsv,
    ::testing::Values(BadCsvRow{"capcode_too_small", "5,Key 5,7,Alpha,0,0,1200,", "Please insert a number between 8 to 2097151!"},
                      BadCsvRow{"capcode_not_a_number", "5,Key 5,12a,Alpha,0,0,1200,", "Please Input Decimal!"},
                      BadCsvRow{"too_few_columns", "5,Key 5,1234564,Alpha,0,0,1200", "7 columns where 8"},
                      BadCsvRow{"unknown_type", "5,Key 5,1234564,Beta,0,0,1200,", "type \"Beta\""},
                      BadCsvRow{"numeric_letter", "5,Key 5,1234564,Numeric,0,1,1200,12A", "Please insert a numeric !"},
                      BadCsvRow{"message_not_canned", "5,Key 5,1234564,Alpha,0,0,1200,hello", "canned is 0"},
                      BadCsvRow{"message_too_long", "5,Key 5,1234564,Alpha,0,1,1200," + std::string(81, 'x'), "at most 80"},
                      BadCsvRow{"second_baud", "5,Key 5,1234564,Alpha,0,0,2400,", "one baud rate"},
                      BadCsvRow{"not_utf8", "5,Key 5,1234564,Alpha,0,1,1200,Caf\xE9", "not UTF-8"},
                      // "€" is 0x80 in the unit's code page; an emoji has no byte there.
                      BadCsvRow{"wide_character", "5,Key 5,1234564,Alpha,0,1,1200,\xF0\x9F\x98\x80", "cannot be stored"},
                      BadCsvRow{"duplicate_key", "4,Key 4,1234564,Alpha,0,0,1200,", "appears twice"}),
    [](const ::testing::TestParamInfo<BadCsvRow>& row) { return std::string(row.param.name); });

// Each bad argument or bad file ends in exit 2 and a message on stderr, and none of them sends a
// request to the unit.
TEST(CliBadInput, IsRefusedWithExitTwoAndNothingTouched) {
    CliRig rig;
    const std::string shortFile = rig.file("short.tbl");
    // 3000 zero bytes, too short to be a table file.
    writeText(shortFile, std::string(3000, '\0'));
    UnitImage image = cli::freshImage();
    const std::string damaged = saveImage(rig.files, "damaged.tbl", image);
    std::string bytes = readText(damaged);
    bytes[kBlockSize + 30] ^= 1;  // a configuration byte, the model record's sum unchanged
    writeText(damaged, bytes);

    // The cases are a missing file, a short file, a damaged file, an unknown option, an unknown
    // port, COM1 named twice in two letter cases, an unknown command, and show with no file.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"write", "--port", "COM1", rig.file("missing.tbl")},
             {"write", "--port", "COM1", shortFile},
             {"write", "--port", "COM1", damaged},
             {"write", "--port", "COM1", "--frobnicate", damaged},
             {"write", "--port", "COM99", damaged},
             {"write", "--port", "COM1", "--port", "com1", saveImage(rig.files, "good.tbl", cli::freshImage())},
             {"frobnicate"},
             {"show"},
         }) {
        const CliRun r = rig.run(args);
        EXPECT_EQ(r.code, 2) << args[0] << " " << args.back() << ": " << r.err;
        EXPECT_FALSE(r.err.empty());
    }
    // A request count of zero shows every refusal came before anything was sent.
    EXPECT_EQ(rig.unit(0).withUnit([](sim::SimulatedUnit& u) { return u.requestCount(); }), 0u);
}

// A missing or busy port exits 3, like a link failure, and not 2.
TEST(CliBadInput, AMissingOrBusyPortIsALinkFailureThatSaysWhatToDo) {
    CliRig rig;
    const std::string table = saveImage(rig.files, "good.tbl", cli::freshImage());
    // COM7 is linked to a path that does not exist, standing for an adapter that is unplugged.
    rig.ports.linkPort("COM7", rig.file("unplugged-adapter"));
    const CliRun missing = rig.run({"write", "--no-backup", "--port", "COM7", table});
    EXPECT_EQ(missing.code, 3);
    EXPECT_NE(missing.out.find("no such device"), std::string::npos) << missing.out;
    // The advice names the ports folder this run used, not the default one.
    EXPECT_NE(missing.out.find("ln -sf /dev/ttyUSB0 " + rig.ports.str() + "/COM7"), std::string::npos) << missing.out;

    // The holder keeps COM1 open until the end of the test, so the write finds the port busy.
    TCommPort holder(rig.ports.str());
    holder.OpenWith(19200, "COM1", 2);
    const CliRun busy = rig.run({"write", "--no-backup", "--port", "COM1", table});
    EXPECT_EQ(busy.code, 3);
    EXPECT_NE(busy.out.find("busy"), std::string::npos) << busy.out;
    EXPECT_EQ(rig.unit(0).withUnit([](sim::SimulatedUnit& u) { return u.requestCount(); }), 0u);
}

// Each command's --help exits 0 and lists its exit codes.
TEST(CliHelp, EveryCommandHasHelpWithTheExitCodes) {
    for (const char* command : {"ports", "identify", "read", "write", "verify", "diff", "show", "export-csv", "import-csv",
                                "program-image", "reset"}) {
        const CliRun r = CliRig::runPlain({command, "--help"});
        EXPECT_EQ(r.code, 0) << command;
        EXPECT_NE(r.out.find("Exit codes"), std::string::npos) << command << r.out;
    }
}

} // namespace
} // namespace nv::test
