// What a script reads of each unit tells the unit's real outcome: the
// per-unit result, exit and state in --json, the --log line and the human
// run agree with the exit status, for every command and every kind of unit.

#include "cli_rig.h"

#include "config/unit_image.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <sstream>

namespace nv::test {
namespace {

namespace fs = std::filesystem;

// A unit as a production line meets it.
enum class UnitKind { Healthy, CutShort, BadSum, OtherModel, DiziZero, RefusesErase };

struct Command {
    const char* name;
    std::vector<std::string> args;  // TABLE, IMAGE and OUT stand for the files
    bool logs;                      // takes --log
};

struct OutcomeCase {
    const char* unit;
    UnitKind kind;
    // The exit status of each command below, in its order.
    std::vector<int> exits;
};

const std::vector<Command>& commands() {
    static const std::vector<Command> c = {
        {"identify", {"identify", "--port", "COM1"}, false},
        {"read", {"read", "--port", "COM1", "--force", "-o", "OUT"}, false},
        {"verify", {"verify", "--port", "COM1", "TABLE"}, false},
        {"write", {"write", "--no-backup", "--port", "COM1", "TABLE"}, true},
        {"program-image", {"program-image", "--no-backup", "--port", "COM1", "IMAGE"}, true},
        {"reset", {"reset", "--port", "COM1"}, false},
        {"read-image", {"read-image", "--port", "COM1", "--force", "-o", "OUT"}, false},
        // The file holds bytes no unit here holds.
        {"verify-image", {"verify-image", "--port", "COM1", "IMAGE"}, false},
    };
    return c;
}

sim::Faults faultsOf(UnitKind kind) {
    sim::Faults f;
    if (kind == UnitKind::BadSum) f.badConfigSum = true;
    if (kind == UnitKind::OtherModel) f.modelName = "NV999";
    if (kind == UnitKind::DiziZero) f.diziModelZero = true;
    if (kind == UnitKind::RefusesErase) f.rejectCommand = 0x10;
    return f;
}

class CliOutcomes : public ::testing::TestWithParam<OutcomeCase> {
protected:
    static void SetUpTestSuite() {
        s_folder = std::make_unique<ScratchFolder>();
        CliRig healthy;
        ASSERT_EQ(healthy.run({"read", "--port", "COM1", "-o", s_folder->file("unit.tbl")}).code, 0);
        writeText(s_folder->file("image.s29"), "S0030000FC\nS2080E0000112233445566\nS804000000FB\n");
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    // A fresh unit of the case's kind for each run: write changes it.
    static std::unique_ptr<CliRig> unitOf(UnitKind kind) {
        auto rig = std::make_unique<CliRig>(std::vector<sim::Faults>{faultsOf(kind)});
        if (kind == UnitKind::CutShort) {
            // A write cut short before its last block: the model record still erased.
            rig->unit(0).withUnit([](sim::SimulatedUnit& u) {
                auto& sector = u.memory().sector(0);
                std::fill_n(sector.begin() + (kModelRecordAddress - 0x90000), kModelRecordSize, std::uint8_t{0xFF});
                return 0;
            });
        }
        return rig;
    }

    static std::vector<std::string> argsFor(const Command& c, CliRig& rig, const std::vector<std::string>& extra) {
        std::vector<std::string> args;
        for (const std::string& a : c.args) {
            if (a == "TABLE") args.push_back(s_folder->file("unit.tbl"));
            else if (a == "IMAGE") args.push_back(s_folder->file("image.s29"));
            else if (a == "OUT") args.push_back(rig.file("out"));
            else args.push_back(a);
        }
        args.insert(args.begin() + 1, extra.begin(), extra.end());
        return args;
    }

    static inline std::unique_ptr<ScratchFolder> s_folder;
};

TEST_P(CliOutcomes, JsonLogAndTheHumanRunAgreeWithTheExitStatus) {
    const OutcomeCase& c = GetParam();
    ASSERT_EQ(c.exits.size(), commands().size());
    for (std::size_t i = 0; i < commands().size(); ++i) {
        const Command& command = commands()[i];
        const int expected = c.exits[i];
        SCOPED_TRACE(command.name);

        auto rig = unitOf(c.kind);
        const std::string log = rig->file("units.log");
        std::vector<std::string> extra{"--json"};
        if (command.logs) extra.insert(extra.end(), {"--log", log});
        const CliRun json = rig->run(argsFor(command, *rig, extra));
        EXPECT_EQ(json.code, expected) << json.out << json.err;
        nlohmann::json doc;
        ASSERT_NO_THROW(doc = nlohmann::json::parse(json.out)) << json.out;
        const auto& unit = doc["units"][0];
        EXPECT_EQ(doc["exit"], json.code);
        EXPECT_EQ(unit["exit"], json.code) << unit.dump();
        EXPECT_EQ(unit["result"] == "ok", json.code == 0) << unit.dump();
        EXPECT_EQ(unit.contains("unit_state"), json.code != 0) << unit.dump();
        if (command.logs) {
            const auto line = nlohmann::json::parse(readText(log));
            EXPECT_EQ(line["result"], unit["result"]);
            EXPECT_EQ(line["exit"], unit["exit"]);
            EXPECT_EQ(line.value("unit_state", ""), unit.value("unit_state", ""));
        }

        auto human = unitOf(c.kind);
        const CliRun plain = human->run(argsFor(command, *human, {}));
        EXPECT_EQ(plain.code, expected) << plain.out << plain.err;
        EXPECT_EQ(plain.err.find("COM1: done") != std::string::npos, expected == 0) << plain.err;
        if (command.logs) {
            EXPECT_EQ(plain.out.find("COM1  done") != std::string::npos, expected == 0) << plain.out;
        }
    }
}

// Exits in the order of commands(): identify, read, verify, write,
// program-image, reset, read-image, verify-image.
INSTANTIATE_TEST_SUITE_P(
    Units, CliOutcomes,
    ::testing::Values(OutcomeCase{"healthy", UnitKind::Healthy, {0, 0, 0, 0, 0, 0, 0, 1}},
                      // Read gives no table from a unit a write left half done.
                      OutcomeCase{"cut_short", UnitKind::CutShort, {1, 1, 1, 0, 0, 0, 0, 1}},
                      OutcomeCase{"bad_sum", UnitKind::BadSum, {1, 0, 1, 1, 1, 0, 0, 1}},
                      OutcomeCase{"other_model", UnitKind::OtherModel, {1, 0, 1, 1, 1, 0, 0, 1}},
                      // Its model record checks out: write programs it, and
                      // verify finds its diziModel differs from the table's.
                      OutcomeCase{"dizi_zero", UnitKind::DiziZero, {0, 0, 1, 0, 0, 0, 0, 1}},
                      OutcomeCase{"refuses_erase", UnitKind::RefusesErase, {0, 0, 0, 1, 1, 0, 0, 1}}),
    [](const ::testing::TestParamInfo<OutcomeCase>& c) { return std::string(c.param.unit); });

TEST(CliOutcomesRead, AHalfWrittenUnitIsNoTableUnlessAskedAndSaysWhichPartIsMissing) {
    CliRig rig;
    rig.unit(0).withUnit([](sim::SimulatedUnit& u) {
        auto& sector = u.memory().sector(0);
        std::fill_n(sector.begin() + (kModelRecordAddress - 0x90000), kModelRecordSize, std::uint8_t{0xFF});
        return 0;
    });
    const std::string table = rig.file("half.tbl");
    const CliRun refused = rig.run({"read", "--port", "COM1", "-o", table});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("model record is erased"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(table));
    const CliRun kept = rig.run({"read", "--keep-partial", "--port", "COM1", "-o", table});
    EXPECT_EQ(kept.code, 1);
    EXPECT_TRUE(fs::exists(table));
}

// The window's Read warns "not NV820 Zeda" for a unit whose diziModel is 0;
// identify says what that flag means and agrees with write, which takes it.
TEST(CliOutcomesIdentify, AUnitWithItsZedaFlagOffChecksOutAndSaysWhatTheFlagMeans) {
    sim::Faults dizi;
    dizi.diziModelZero = true;
    CliRig rig({dizi});
    const CliRun shown = rig.run({"identify", "--port", "COM1"});
    EXPECT_EQ(shown.code, 0);
    EXPECT_NE(shown.out.find("Zeda flag:          0 (diziModel)"), std::string::npos) << shown.out;
    const CliRun json = rig.run({"identify", "--json", "--port", "COM1"});
    EXPECT_EQ(nlohmann::json::parse(json.out)["dizi_model"], 0);
}

// The firmware version lives in the image area: program-image's record
// gives the one identified before and the one the unit reports after.
TEST(CliOutcomesImage, TheRecordGivesTheFirmwareBeforeAndAfterProgramming) {
    CliRig rig;
    const std::string image = rig.file("image.s29");
    // 0xEFE00: version 2.07.
    writeText(image, "S0030000FC\nS2060EFE000207E4\nS804000000FB\n");
    const CliRun r = rig.run({"program-image", "--json", "--no-backup", "--port", "COM1", image});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    const auto unit = nlohmann::json::parse(r.out)["units"][0];
    EXPECT_EQ(unit["firmware_before"], "1.05");
    EXPECT_EQ(unit["firmware"], "2.07");
}

// An unset shell variable gives an empty name: refused before any unit is touched.
TEST(CliOutcomesInput, AnEmptyNameIsRefusedBeforeAnyUnitIsTouched) {
    CliRig rig;
    const std::string table = rig.file("unit.tbl");
    ASSERT_EQ(rig.run({"read", "--port", "COM1", "-o", table}).code, 0);
    const unsigned before = rig.unit(0).withUnit([](sim::SimulatedUnit& u) { return u.requestCount(); });
    const std::vector<std::vector<std::string>> cases = {
        {"write", "--no-backup", "--log", "", "--port", "COM1", table},
        {"--trace", "", "write", "--no-backup", "--port", "COM1", table},
        {"write", "--backup-dir", "", "--port", "COM1", table},
        {"program-image", "--no-backup", "--log", "", "--port", "COM1", table},
        {"--trace", "", "identify", "--port", "COM1"},
        {"verify", "--port", "COM1", ""},
    };
    for (const auto& args : cases) {
        const CliRun r = rig.run(args);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find("empty"), std::string::npos) << r.err;
    }
    EXPECT_EQ(CliRig::runPlain({"--ports-dir", "", "identify", "--port", "COM1"}).code, 2);
    EXPECT_EQ(rig.unit(0).withUnit([](sim::SimulatedUnit& u) { return u.requestCount(); }), before);
}

// "-" is the standard input or output wherever a file is named; no file called "-" is made.
TEST(CliOutcomesStreams, ADashIsTheStandardStreamForEveryFileNamed) {
    CliRig rig;
    const std::string table = rig.file("unit.tbl");
    ASSERT_EQ(rig.run({"read", "--port", "COM1", "-o", table}).code, 0);
    const std::string csv = rig.file("keys.csv");
    ASSERT_EQ(rig.run({"export-csv", table, csv}).code, 0);
    const std::string program = "cd " + rig.files.str() + " && " + NV820_PROGRAM + " --ports-dir " + rig.ports.str();
    const auto run = [&](const std::string& command) { return std::system((program + " " + command).c_str()); };

    ASSERT_EQ(run("export-csv " + table + " - > exported.csv 2>/dev/null"), 0);
    EXPECT_EQ(readText(rig.file("exported.csv")), readText(csv));
    ASSERT_EQ(run("import-csv - piped-in.tbl < " + csv + " 2>/dev/null"), 0);
    ASSERT_EQ(rig.run({"export-csv", rig.file("piped-in.tbl"), rig.file("piped-in.csv")}).code, 0);
    EXPECT_EQ(readText(rig.file("piped-in.csv")), readText(csv));
    ASSERT_EQ(run("import-csv " + csv + " - < " + table + " > through.tbl 2>/dev/null"), 0);
    EXPECT_TRUE(readText(rig.file("through.tbl")) == readText(table));
    ASSERT_EQ(run("read-image --port COM1 -o - > area.s29 2>/dev/null"), 0);
    ASSERT_EQ(rig.run({"read-image", "--port", "COM1", "-o", rig.file("area-file.s29")}).code, 0);
    EXPECT_TRUE(readText(rig.file("area.s29")) == readText(rig.file("area-file.s29")));
    EXPECT_FALSE(fs::exists(rig.file("-")));
}

} // namespace
} // namespace nv::test
