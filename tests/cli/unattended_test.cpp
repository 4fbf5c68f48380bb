// nv820 on a production line: units found as the Link button finds them,
// truthful about what a unit holds, input and outputs checked before a unit
// is touched, and signals that never leave a unit erased.

#include "cli_rig.h"

#include "config/table_file.h"
#include "support/child_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace nv::test {
namespace {

namespace fs = std::filesystem;

// Reads the simulated unit's request count inside withUnit. Tests compare it before and after a
// command to show that the command sent nothing. Unit 0 is the one COM1 leads to in these rigs.
unsigned requests(CliRig& rig, std::size_t unit = 0) {
    return rig.unit(unit).withUnit([](sim::SimulatedUnit& u) { return u.requestCount(); });
}

// A table that differs from the rig's units: Key 7's capcode changed.
std::string changedTable(CliRig& rig) {
    // Makes the table by a round trip through the tool itself: read the unit, export the keys to
    // CSV, edit one field, then import the CSV into a copy of the read table. The result differs
    // from the unit in that field alone, so a write really changes the unit and a verify against
    // it can fail.
    const std::string read = rig.file("read.tbl");
    const std::string csv = rig.file("keys.csv");
    const std::string changed = rig.file("changed.tbl");
    EXPECT_EQ(rig.run({"read", "--port", "COM1", "-o", read}).code, 0);
    EXPECT_EQ(rig.run({"export-csv", read, csv}).code, 0);
    std::string text = readText(csv);
    const auto at = text.find("\n7,Key 7,");
    // "\n7,Key 7," is nine characters long, so at + 9 is where the next field starts, and the
    // seven characters there become "2000042". Key 7's row must be present in the export for this
    // to work.
    text.replace(at + 9, 7, "2000042");
    writeText(csv, text);
    // import-csv writes into the table it is given, so changed starts as a byte copy of the read
    // table. The EXPECTs only record failures, so the path is returned even when a step failed.
    fs::copy_file(read, changed);
    EXPECT_EQ(rig.run({"import-csv", csv, changed}).code, 0);
    return changed;
}

// A table file starts with the database block. Its first kBlockSize bytes are compared with the
// unit's memory at kDatabaseAddress to tell whether a write landed.
std::vector<std::uint8_t> databaseOf(const std::string& table) {
    const std::string bytes = readText(table);
    return {bytes.begin(), bytes.begin() + kBlockSize};
}

// Handshakes are not counted as requests, so a count of 0 after two attempts shows that no command
// followed the unanswered handshake. Exit 3 is the code these tests expect for link and port
// failures.
TEST(CliLink, AUnitThatNeverAnswersTheHandshakeIsNotAskedAnythingAndFailsWithExit3) {
    sim::Faults deaf;
    deaf.ignoreHandshake = true;
    CliRig rig({deaf});
    const CliRun r = rig.run({"--attempts", "2", "identify", "--port", "COM1"});
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_NE(r.err.find("Connection Fail !"), std::string::npos) << r.err;
    EXPECT_EQ(requests(rig), 0u);
}

// A unit whose handshake reply is 0x03 must still be identified with exit 0.
TEST(CliLink, AHandshakeAnsweredWith0x03IsAccepted) {
    sim::Faults etx;
    etx.handshakeReply = 0x03;
    CliRig rig({etx});
    EXPECT_EQ(rig.run({"identify", "--port", "COM1"}).code, 0);
}

TEST(CliTruth, AWriteCutShortFailsVerifyAndIdentifyAndARetryWithDefaultOptionsMendsIt) {
    CliRig rig;
    const std::string table = changedTable(rig);
    // Refuse the model record's write, the last of the write: the blocks are in, the record erased.
    rig.unit(0).withUnit([](sim::SimulatedUnit& u) {
        // The offset is added to the unit's current total, because that total already includes
        // changedTable's read. Used as an absolute number, it would land somewhere else.
        u.faults().rejectRequest = u.requestCount() + 11;  // handshake-free: 4 to identify, then the write's 7th
        return 0;
    });
    const CliRun cut = rig.run({"write", "--no-backup", "--port", "COM1", table});
    // A write cut short ends with exit 1, not 3: the link itself worked and the unit refused. The
    // advice to write again goes to the standard output.
    EXPECT_EQ(cut.code, 1) << cut.out;
    EXPECT_NE(cut.out.find("write it again"), std::string::npos) << cut.out;

    const CliRun verify = rig.run({"verify", "--port", "COM1", table});
    EXPECT_EQ(verify.code, 1) << verify.out << verify.err;
    // verify names which part of the unit is wrong, and identify must not claim that the unit
    // checks out.
    EXPECT_NE(verify.out.find("Model record: erased"), std::string::npos) << verify.out;
    const CliRun identify = rig.run({"identify", "--port", "COM1"});
    EXPECT_EQ(identify.code, 1) << identify.out << identify.err;
    EXPECT_EQ(identify.out.find("checks out"), std::string::npos) << identify.out;

    const ScratchFolder backups;
    // The retry uses a backup folder and no --repair. So a unit whose model record was erased must
    // still accept an ordinary write, and the verify afterwards must pass.
    const CliRun retry = rig.run({"write", "--backup-dir", backups.str(), "--port", "COM1", table});
    EXPECT_EQ(retry.code, 0) << retry.out << retry.err;
    EXPECT_EQ(rig.run({"verify", "--port", "COM1", table}).code, 0);
}

TEST(CliTruth, APortLostMidWriteIsNamedByTheDeviceThatWasOpened) {
    CliRig source;
    const std::string table = source.file("unit.tbl");
    ASSERT_EQ(source.run({"read", "--port", "COM1", "-o", table}).code, 0);
    sim::Faults vanishing;
    vanishing.vanishAfterRequests = 7;  // 4 to identify, the connect, the erase, a block
    CliRig rig({vanishing});
    // The device path behind COM1 is fetched before the run, so the test can check that the
    // message names the opened device and not only the COM name.
    const std::string device = rig.unit(0).slavePath();
    const CliRun r = rig.run({"write", "--no-backup", "--port", "COM1", table});
    // A lost port is exit 3 even in the middle of a write, and the output still tells the user to
    // write the unit again.
    EXPECT_EQ(r.code, 3) << r.out;
    EXPECT_NE(r.out.find("port was lost"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(device), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("write it again"), std::string::npos) << r.out;
}

// A production line reads a unit it trusts and verifies the others against
// it: the table read must verify against the unit it came from, although the
// unit's firmware puts its version into what Read gives.
TEST(CliTruth, ATableReadFromAUnitVerifiesAgainstThatUnitAndAFailedReadSpeaksOfNoWindow) {
    CliRig rig;
    const std::string table = rig.file("unit.tbl");
    ASSERT_EQ(rig.run({"read", "--port", "COM1", "-o", table}).code, 0);
    const CliRun verified = rig.run({"verify", "--port", "COM1", table});
    EXPECT_EQ(verified.code, 0) << verified.out << verified.err;

    sim::Faults vanishing;
    vanishing.vanishAfterRequests = 4;  // lost while Identify reads
    CliRig lost({vanishing});
    const CliRun r = lost.run({"read", "--port", "COM1", "-o", lost.file("lost.tbl")});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ((r.out + r.err).find("window"), std::string::npos) << r.out << r.err;
}

TEST(CliTruth, ABlankUnitHoldsNoConfigurationAndTakesAWriteWithDefaultOptions) {
    CliRig source;
    const std::string table = source.file("unit.tbl");
    ASSERT_EQ(source.run({"read", "--port", "COM1", "-o", table}).code, 0);
    // This rig's unit is the blank one the test name speaks of. Read, identify and verify must
    // each exit 1 and say that it holds no configuration.
    CliRig rig({sim::Faults{}}, true);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"read", "--port", "COM1", "-o", rig.file("blank.tbl")},
          {"identify", "--port", "COM1"}, {"verify", "--port", "COM1", table}}) {
        const CliRun r = rig.run(args);
        EXPECT_EQ(r.code, 1) << args[0] << ": " << r.out << r.err;
        EXPECT_NE(r.err.find("holds no configuration"), std::string::npos) << args[0] << ": " << r.err;
    }
    const ScratchFolder backups;
    // Writing a blank unit with a backup folder leaves the folder empty, so no backup is kept of a
    // unit that holds nothing. The unit still ends up with the table's database block.
    const CliRun write = rig.run({"write", "--backup-dir", backups.str(), "--port", "COM1", table});
    EXPECT_EQ(write.code, 0) << write.out << write.err;
    EXPECT_TRUE(fs::is_empty(backups.str()));
    EXPECT_EQ(rig.unitBytes(0, kDatabaseAddress, kBlockSize), databaseOf(table));
}

TEST(CliTruth, AnUnrecognisedUnitIsWrittenOnlyWithRepairAndAnNv800Never) {
    CliRig source;
    const std::string table = source.file("unit.tbl");
    ASSERT_EQ(source.run({"read", "--port", "COM1", "-o", table}).code, 0);
    const std::string image = source.file("image.s29");
    // The image file is written as the text shown and is used here only to try program-image.
    writeText(image, "S0030000FC\nS2080E0000112233445566\nS804000000FB\n");
    sim::Faults other;
    other.modelName = "NV999";
    sim::Faults old;
    old.oldModel = true;
    // COM1 leads to a unit reporting a model name the tool does not recognise, and COM2 to one
    // flagged as the old model.
    CliRig rig({other, old});
    // The 0x10000 bytes from 0x90000 on unit 0 and from 0xE0000 on unit 1 are kept, so the refused
    // commands can be shown to leave them unchanged.
    const auto before = rig.unitBytes(0, 0x90000, 0x10000);
    const auto oldImageArea = rig.unitBytes(1, 0xE0000, 0x10000);

    // Without --repair, both write and program-image refuse the unrecognised unit with exit 1.
    EXPECT_EQ(rig.run({"write", "--no-backup", "--port", "COM1", table}).code, 1);
    EXPECT_EQ(rig.run({"program-image", "--no-backup", "--port", "COM1", image}).code, 1);
    EXPECT_EQ(rig.unitBytes(0, 0x90000, 0x10000), before);
    // With --repair the write goes through, and the output names the model the unit reported.
    const CliRun repaired = rig.run({"write", "--no-backup", "--repair", "--port", "COM1", table});
    EXPECT_EQ(repaired.code, 0) << repaired.out << repaired.err;
    EXPECT_NE(repaired.out.find("NV999"), std::string::npos) << repaired.out;

    // The old model is refused even with --repair, by both commands, and its area at 0xE0000 stays
    // as it was.
    EXPECT_EQ(rig.run({"write", "--no-backup", "--repair", "--port", "COM2", table}).code, 1);
    EXPECT_EQ(rig.run({"program-image", "--no-backup", "--repair", "--port", "COM2", image}).code, 1);
    EXPECT_EQ(rig.unitBytes(1, 0xE0000, 0x10000), oldImageArea);
}

TEST(CliInput, ATableWithAValueNoWindowWouldTakeIsRefusedBeforeAnyUnitIsTouched) {
    CliRig rig;
    const std::string table = rig.file("unit.tbl");
    ASSERT_EQ(rig.run({"read", "--port", "COM1", "-o", table}).code, 0);
    // Key 1's capcode "ABCDEFG", the model record's sum kept right.
    UnitImage image;
    ASSERT_EQ(openTableFile(image, table), OpenResult::Opened);
    image.loadKeysFromDatabase();
    // keyTable[0] is Key 1, the key the refusal below names. 'A' + i for i from 0 to 6 gives
    // ABCDEFG.
    for (std::size_t i = 0; i < 7; ++i) image.keyTable[0].capcode[i] = static_cast<char>('A' + i);
    ASSERT_EQ(saveTableFile(image, table), SaveResult::Saved);
    const unsigned before = requests(rig);
    const CliRun r = rig.run({"write", "--no-backup", "--port", "COM1", table});
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("Key 1 capcode \"ABCDEFG\""), std::string::npos) << r.err;
    // The refusal comes while the table is checked, so the unit sees no request.
    EXPECT_EQ(requests(rig), before);
}

TEST(CliInput, OutputsAreCheckedBeforeAnyUnitIsTouchedAndForceReplacesOnlyAPlainFile) {
    CliRig rig;
    const std::string fifo = rig.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string notFolder = rig.file("plain");
    writeText(notFolder, "x");
    // An empty name, a name in a missing folder, a FIFO and a folder as -o even with --force, and
    // a FIFO as the trace: each must be refused with exit 2.
    const std::vector<std::vector<std::string>> refused = {
        {"read", "--port", "COM1", "-o", ""},
        {"read", "--port", "COM1", "-o", rig.file("missing/unit.tbl")},
        {"read", "--port", "COM1", "--force", "-o", fifo},
        {"read", "--port", "COM1", "--force", "-o", rig.files.str()},
        {"--trace", fifo, "reset", "--port", "COM1"},
    };
    for (const auto& args : refused) {
        // Each refused run goes through runInChild, and its result is compared as
        // std::optional<int>(2). So a child that yields no code fails the test too.
        const auto code = runInChild([&] { return rig.run(args).code; });
        EXPECT_EQ(code, std::optional<int>(2)) << args.back();
    }
    // A plain file given as --ports-dir is also exit 2; this run does not use the rig's ports
    // folder.
    EXPECT_EQ(CliRig::runPlain({"--ports-dir", notFolder, "identify", "--port", "COM1"}).code, 2);
    // None of the cases reached the unit, so its count is still 0.
    EXPECT_EQ(requests(rig), 0u);
}

TEST(CliInput, TheTraceIsAppendedToAndStartsWithTheCommandLine) {
    CliRig rig;
    const std::string trace = rig.file("wire.log");
    writeText(trace, "kept\n");
    // A refused command leaves the trace as it was.
    EXPECT_EQ(rig.run({"--trace", trace, "write", "--port", "COM1", rig.file("none.tbl")}).code, 2);
    EXPECT_EQ(readText(trace), "kept\n");
    // After a successful run the trace is appended to. rfind with position 0 only matches at the
    // start, so the old content must still come first, followed by the command line, the opened
    // port and the exit code.
    ASSERT_EQ(rig.run({"--trace", trace, "identify", "--port", "COM1"}).code, 0);
    const std::string text = readText(trace);
    EXPECT_EQ(text.rfind("kept\n", 0), 0u) << text;
    EXPECT_NE(text.find("identify --port COM1"), std::string::npos) << text;
    EXPECT_NE(text.find("COM1 -- opened"), std::string::npos) << text;
    EXPECT_NE(text.find("outcome: exit 0"), std::string::npos) << text;
}

TEST(CliImage, ReadImageGivesAFileThatProgramImageAndVerifyImageTakeBackAndProgramImageKeepsABackup) {
    // Two units are used. The image is programmed into unit 0 and read back as copy, and copy is
    // then programmed into unit 1 with a backup of what unit 1 held.
    CliRig rig({sim::Faults{}, sim::Faults{}});
    const std::string image = rig.file("image.s29");
    writeText(image, "S0030000FC\nS2080E0000112233445566\nS804000000FB\n");
    ASSERT_EQ(rig.run({"program-image", "--no-backup", "--port", "COM1", image}).code, 0);
    const std::string copy = rig.file("copy.s29");
    ASSERT_EQ(rig.run({"read-image", "--port", "COM1", "-o", copy}).code, 0);

    const ScratchFolder backups;
    // Unit 1's area is captured before programming, so the backup can later be shown to restore
    // it.
    const auto formerArea = rig.unitBytes(1, 0xE0000, 0x10000);
    const CliRun programmed = rig.run({"program-image", "--backup-dir", backups.str(), "--port", "COM2", copy});
    ASSERT_EQ(programmed.code, 0) << programmed.out << programmed.err;
    // Both units' areas now match, and both the original file and the read-back copy verify
    // against unit 1.
    EXPECT_EQ(rig.unitBytes(1, 0xE0000, 0x10000), rig.unitBytes(0, 0xE0000, 0x10000));
    EXPECT_EQ(rig.run({"verify-image", "--port", "COM2", copy}).code, 0);
    EXPECT_EQ(rig.run({"verify-image", "--port", "COM2", image}).code, 0);

    // The backup puts back what the area held (the loader puts its own sum in the last two bytes).
    ASSERT_EQ(std::distance(fs::directory_iterator(backups.str()), fs::directory_iterator()), 1);
    // The backup is the only file in the folder, and programming it back is expected to restore
    // unit 1.
    const std::string backup = fs::directory_iterator(backups.str())->path().string();
    ASSERT_EQ(rig.run({"program-image", "--no-backup", "--port", "COM2", backup}).code, 0);
    // 0x10000 - 2 bytes are compared, leaving out the last two that the loader fills with its own
    // sum. From 0xE0000, that excludes 0xEFFFE and 0xEFFFF.
    EXPECT_EQ(rig.unitBytes(1, 0xE0000, 0x10000 - 2), std::vector<std::uint8_t>(formerArea.begin(), formerArea.end() - 2));

    const std::string headless = rig.file("headless.s29");
    // verify-image must warn about a file whose first line is already a data record; its exit code
    // is not checked here.
    writeText(headless, "S2080E0000112233445566\nS2080E0010112233445566\n");
    const CliRun warned = rig.run({"verify-image", "--port", "COM2", headless});
    EXPECT_NE(warned.err.find("first line holds a data record"), std::string::npos) << warned.err;
}

// ---- Signals, against the program itself ---------------------------------

struct Started {
    // pid is -1 after startProgram only when fork failed. out is the file that the child's output
    // went to.
    pid_t pid = -1;
    std::string out;
};

// Forks and execs the real program, with both of its output streams sent to outFile, so a test can
// signal it by pid while it runs. The parent returns at once, and exitStatusOf must be called
// later to reap the child.
Started startProgram(const std::vector<std::string>& args, const std::string& outFile) {
    Started s;
    s.out = outFile;
    s.pid = ::fork();
    if (s.pid == 0) {
        // Truncating the file leaves only this run's output for the test to read.
        const int fd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        // argv[0] is the program path. The other entries point into args, which stays alive in the
        // child until execv replaces it.
        std::vector<char*> argv{const_cast<char*>(NV820_PROGRAM)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(NV820_PROGRAM, argv.data());
        ::_exit(127);
    }
    return s;
}

// Waits for the child and returns its exit code, or -1 when it was ended by a signal. A program
// that died from SIGINT, instead of exiting with 130, therefore fails the status checks.
int exitStatusOf(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Polls every 2 ms until the unit has seen count requests. After 60 seconds it gives up and
// returns false, so the caller can kill the child instead of hanging.
bool waitForRequests(CliRig& rig, unsigned count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (requests(rig) < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Each row sends one signal at a request count either before the erase or after it. Before the
// erase the write must stop with the unit untouched; after it the unit must be finished first.
struct SignalCase {
    const char* name;
    int signal;
    unsigned atRequest;  // 4 identify, 5 in the backup; 11 is the erase
    // The expected exit code is 128 plus the signal number: SIGHUP 1 gives 129, SIGINT 2 gives 130
    // and SIGTERM 15 gives 143.
    int status;
    bool written;        // the unit ends with the table in it
};

// The test is parameterised over SignalCase; the rows are listed in INSTANTIATE_TEST_SUITE_P
// below.
class CliSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(CliSignals, StopBeforeTheEraseOrFinishTheUnitAfterIt) {
    const SignalCase& c = GetParam();
    CliRig rig;
    const std::string table = changedTable(rig);
    // This is the unit's database before the write; a stop before the erase must leave exactly
    // these bytes.
    const auto before = rig.unitBytes(0, kDatabaseAddress, kBlockSize);
    rig.unit(0).withUnit([](sim::SimulatedUnit& u) {
        u.faults().byteDelayMs = 1;  // a block takes seconds: time to be interrupted
        return 0;
    });
    // Requests are counted from here, so atRequest is relative to the start of this write.
    const unsigned start = requests(rig);
    const ScratchFolder backups;
    const std::string log = rig.file("units.log");
    // The write runs as a real process with a backup folder and a records log, so the signal
    // reaches the program's own handlers.
    Started p = startProgram({"--ports-dir", rig.ports.str(), "write", "--backup-dir", backups.str(), "--log", log, "--port",
                              "COM1", table},
                             rig.file("out.txt"));
    // If the write never reaches the request, the child is killed and reaped before the test
    // fails, so no process is left talking to the unit.
    if (!waitForRequests(rig, start + c.atRequest)) {
        ::kill(p.pid, SIGKILL);
        exitStatusOf(p.pid);
        FAIL() << "the unit saw " << requests(rig) - start << " requests; the program said:\n" << readText(p.out);
    }
    ::kill(p.pid, c.signal);
    EXPECT_EQ(exitStatusOf(p.pid), c.status) << readText(p.out);
    const std::string out = readText(p.out);
    EXPECT_NE(out.find("PORT"), std::string::npos) << out;  // the summary
    EXPECT_EQ(rig.unitBytes(0, kDatabaseAddress, kBlockSize), c.written ? databaseOf(table) : before) << out;
    // The log is parsed as one JSON document, because a single unit wrote a single record. The
    // record says ok when the unit was finished and stopped otherwise.
    const auto record = nlohmann::json::parse(readText(log));
    EXPECT_EQ(record["result"], c.written ? "ok" : "stopped") << out;
    // A finished unit must also pass a separate verify against the table.
    if (c.written) {
        EXPECT_EQ(rig.run({"verify", "--port", "COM1", table}).code, 0);
    }
}

// A supervisor signals the program and its process group: one request
// arrives twice within milliseconds, and counts once.
TEST(CliSignalsTwice, TwoSignalsTogetherAreOneAndTheUnitIsFinishedAndLogged) {
    CliRig rig;
    const std::string table = changedTable(rig);
    rig.unit(0).withUnit([](sim::SimulatedUnit& u) {
        u.faults().byteDelayMs = 1;
        return 0;
    });
    const unsigned start = requests(rig);
    const std::string log = rig.file("units.log");
    Started p = startProgram({"--ports-dir", rig.ports.str(), "write", "--no-backup", "--log", log, "--port", "COM1", table},
                             rig.file("out.txt"));
    // Seven requests in is past the erase, so the unit must be finished whatever the signals ask.
    ASSERT_TRUE(waitForRequests(rig, start + 7));  // past the erase (the 6th)
    ::kill(p.pid, SIGINT);
    // The two SIGINTs are 50 ms apart, well under the second a stop at once needs. So the program
    // exits 130 only after the unit holds the table and its record says ok.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(p.pid, SIGINT);
    EXPECT_EQ(exitStatusOf(p.pid), 130) << readText(p.out);
    EXPECT_EQ(rig.unitBytes(0, kDatabaseAddress, kBlockSize), databaseOf(table)) << readText(p.out);
    EXPECT_EQ(nlohmann::json::parse(readText(log))["result"], "ok");
}

// A stop at once needs a request a second after the first; while a unit is
// erased it first warns, and a stop at once still logs the unit as erased.
TEST(CliSignalsTwice, ALaterRequestWarnsWhileAUnitIsErasedAndTheNextStopsAtOnceWithItsRecord) {
    CliRig rig;
    const std::string table = changedTable(rig);
    rig.unit(0).withUnit([](sim::SimulatedUnit& u) {
        u.faults().byteDelayMs = 1;
        return 0;
    });
    const unsigned start = requests(rig);
    const std::string log = rig.file("units.log");
    Started p = startProgram({"--ports-dir", rig.ports.str(), "write", "--no-backup", "--log", log, "--port", "COM1", table},
                             rig.file("out.txt"));
    ASSERT_TRUE(waitForRequests(rig, start + 7));
    ::kill(p.pid, SIGTERM);
    // Each SIGTERM comes 1100 ms after the last, just over a second. The second one warns that
    // COM1 would be left erased, and the third stops the program at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ::kill(p.pid, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ::kill(p.pid, SIGTERM);
    // Time is taken after the last signal. Exiting within 2 s shows that the program did not wait
    // for the write's remaining blocks.
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_EQ(exitStatusOf(p.pid), 143);
    // At once: well before the write's remaining seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(2));
    const std::string out = readText(p.out);
    EXPECT_NE(out.find("COM1 would be left erased: press Ctrl+C again to stop anyway"), std::string::npos) << out;
    EXPECT_NE(out.find("COM1: erased and being written"), std::string::npos) << out;
    // Even when stopped at once, the record is written: result stopped, command write, and a unit
    // state telling the user to write it again.
    const auto record = nlohmann::json::parse(readText(log));
    EXPECT_EQ(record["result"], "stopped");
    EXPECT_EQ(record["command"], "write");
    EXPECT_NE(record["unit_state"].get<std::string>().find("write it again"), std::string::npos) << record.dump();
}

// The program's outputs go into a pipe whose reader leaves (a closed SSH
// session, "| head -1"): no SIGPIPE ends it; the unit is finished as after
// Ctrl+C, logged, and the status says the output was lost.
struct ClosedOutputCase {
    const char* name;
    unsigned atRequest;  // 6 in the backup; 12 after the erase
    bool written;
};

class CliClosedOutput : public ::testing::TestWithParam<ClosedOutputCase> {};

TEST_P(CliClosedOutput, AReaderThatLeavesStopsTheUnitsSafelyAndTheirRecordsAreWritten) {
    const ClosedOutputCase& c = GetParam();
    CliRig rig;
    const std::string table = changedTable(rig);
    const auto before = rig.unitBytes(0, kDatabaseAddress, kBlockSize);
    rig.unit(0).withUnit([](sim::SimulatedUnit& u) {
        u.faults().byteDelayMs = 1;
        return 0;
    });
    const unsigned start = requests(rig);
    const ScratchFolder backups;
    const std::string log = rig.file("units.log");
    // The program writes both of its streams into this pipe. The parent never reads from it, and
    // closes its read end to act as a reader that leaves.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const std::vector<std::string> args{"--ports-dir", rig.ports.str(), "write", "--backup-dir", backups.str(),
                                        "--log",       log,             "--port", "COM1",       table};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeEnds[1], 1);
        ::dup2(pipeEnds[1], 2);
        ::close(pipeEnds[0]);
        std::vector<char*> argv{const_cast<char*>(NV820_PROGRAM)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(NV820_PROGRAM, argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    // The parent's copy of the write end was closed before this. So once the read end is closed
    // too, no reader is left and the program's next write fails with a broken pipe.
    const bool reached = waitForRequests(rig, start + c.atRequest);
    ::close(pipeEnds[0]);
    // When the request was never reached the child is killed, but it is still reaped below before
    // the ASSERT can end the test.
    if (!reached) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(reached);
    // The program must exit by itself, not die from SIGPIPE. 141 is 128 plus SIGPIPE's 13, the
    // status a shell shows for output lost to a closed pipe.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 141);
    // A pipe closed during the backup leaves the unit with its old bytes. A pipe closed after the
    // erase lets the unit be finished, and the record says which happened.
    EXPECT_EQ(rig.unitBytes(0, kDatabaseAddress, kBlockSize), c.written ? databaseOf(table) : before);
    const auto record = nlohmann::json::parse(readText(log));
    EXPECT_EQ(record["result"], c.written ? "ok" : "stopped") << record.dump();
}

// The name field becomes each case's test name, such as DuringTheBackup, in place of a number.
INSTANTIATE_TEST_SUITE_P(Units, CliClosedOutput,
                         ::testing::Values(ClosedOutputCase{"DuringTheBackup", 6, false},
                                           ClosedOutputCase{"AfterTheErase", 12, true}),
                         [](const ::testing::TestParamInfo<ClosedOutputCase>& c) { return std::string(c.param.name); });

// Each of the three signals is tried both during the backup (6 requests) and after the erase (12).
INSTANTIATE_TEST_SUITE_P(Units, CliSignals,
                         ::testing::Values(SignalCase{"InterruptDuringTheBackup", SIGINT, 6, 130, false},
                                           SignalCase{"HangUpDuringTheBackup", SIGHUP, 6, 129, false},
                                           SignalCase{"HangUpAfterTheErase", SIGHUP, 12, 129, true},
                                           SignalCase{"TerminateDuringTheBackup", SIGTERM, 6, 143, false},
                                           SignalCase{"TerminateAfterTheErase", SIGTERM, 12, 143, true},
                                           SignalCase{"InterruptAfterTheErase", SIGINT, 12, 130, true}),
                         [](const ::testing::TestParamInfo<SignalCase>& c) { return std::string(c.param.name); });

} // namespace
} // namespace nv::test

namespace nv::test {
namespace {

// Key 1's row of an exported sheet with canned set and message as given.
std::string withKey1Message(const std::string& csv, const std::string& message) {
    // Rebuilds Key 1's row. start is the first character after the newline and end is the newline
    // that closes the row. The first seven comma-separated fields are kept, field 5 is set to 1,
    // and everything after the seventh comma is replaced by message, while the rest of the sheet
    // stays as it was.
    const auto start = csv.find("\n1,Key 1,") + 1;
    const auto end = csv.find('\n', start);
    std::vector<std::string> fields;
    std::size_t at = start;
    for (int i = 0; i < 7; ++i) {
        const auto comma = csv.find(',', at);
        fields.push_back(csv.substr(at, comma - at));
        at = comma + 1;
    }
    fields[5] = "1";
    std::string row;
    for (const std::string& f : fields) row += f + ",";
    return csv.substr(0, start) + row + message + csv.substr(end);
}

TEST(CliText, MessagesAreWindows1252BothWaysAndACharacterThePageCannotHoldIsRefusedByName) {
    CliRig rig;
    const std::string table = rig.file("unit.tbl");
    const std::string csv = rig.file("keys.csv");
    ASSERT_EQ(rig.run({"read", "--port", "COM1", "-o", table}).code, 0);
    ASSERT_EQ(rig.run({"export-csv", table, csv}).code, 0);
    const std::string sheet = readText(csv);

    writeText(csv, withKey1Message(sheet, "Price 5\xE2\x82\xAC \xC3\xA9"));  // "Price 5€ é"
    ASSERT_EQ(rig.run({"import-csv", csv, table}).code, 0);
    UnitImage image;
    ASSERT_EQ(openTableFile(image, table), OpenResult::Opened);
    // The message bytes start at slotOffset(0). "Price 5" fills offsets 0 to 6, so the euro sign
    // is at 7, a space at 8 and é at 9, each one byte in the table.
    EXPECT_EQ(image.databaseImage[db::slotOffset(0) + 7], 0x80);  // € in Windows-1252
    EXPECT_EQ(image.databaseImage[db::slotOffset(0) + 9], 0xE9);
    // show turns the bytes back into UTF-8, so the sheet's original text appears again.
    const CliRun shown = rig.run({"show", table});
    EXPECT_NE(shown.out.find("Price 5\xE2\x82\xAC \xC3\xA9"), std::string::npos) << shown.out;

    writeText(csv, withKey1Message(sheet, "Hi \xF0\x9F\x98\x80"));  // an emoji
    // A character the page has no place for is refused with exit 2 and named by its code point.
    const CliRun refused = rig.run({"import-csv", csv, table});
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.err.find("U+1F600"), std::string::npos) << refused.err;
}

} // namespace
} // namespace nv::test

#include <nlohmann/json.hpp>

namespace nv::test {
namespace {

TEST(CliRecords, JsonNamesEachUnitsResultKindAndTheLogKeepsALinePerUnit) {
    sim::Faults refusing;
    refusing.rejectCommand = 0x10;  // the erase
    // COM1's unit is healthy and COM2's refuses that command, so one write over both ports gives
    // one result of each kind.
    CliRig rig({sim::Faults{}, refusing});
    const CliRun identified = rig.run({"identify", "--json", "--port", "COM1"});
    ASSERT_EQ(identified.code, 0) << identified.err;
    const auto id = nlohmann::json::parse(identified.out);
    // With --json, identify prints a single JSON document holding the per-port units, the model
    // and the configuration sum.
    EXPECT_EQ(id["units"][0]["result"], "ok");
    EXPECT_EQ(id["model"], "NV820Dizi");
    EXPECT_TRUE(id["config_sum"].is_number());

    const std::string table = rig.file("unit.tbl");
    ASSERT_EQ(rig.run({"read", "--port", "COM1", "-o", table}).code, 0);
    const std::string log = rig.file("units.log");
    const CliRun written =
        rig.run({"write", "--json", "--no-backup", "--log", log, "--port", "COM1", "--port", "COM2", table});
    // One unit refused, so the whole run exits 1, and the document's exit field says the same.
    EXPECT_EQ(written.code, 1);
    const auto doc = nlohmann::json::parse(written.out);
    EXPECT_EQ(doc["exit"], 1);
    EXPECT_EQ(doc["units"][0]["result"], "ok");
    EXPECT_EQ(doc["units"][1]["result"], "refused");
    // The unit said it did not erase: its memory is as it was.
    EXPECT_EQ(doc["units"][1]["unit_state"], "as it was (nothing written)");
    EXPECT_EQ(doc["units"][0]["model"], "NV820Dizi");
    EXPECT_TRUE(doc["units"][1]["seconds"].is_number());

    // The log was also given to the two-port write, which added one line for each port. This write
    // adds the third line, so records[2] is the latest.
    ASSERT_EQ(rig.run({"write", "--no-backup", "--log", log, "--port", "COM1", table}).code, 0);
    // Each line of the log is parsed as its own JSON object.
    std::istringstream lines(readText(log));
    std::vector<nlohmann::json> records;
    for (std::string line; std::getline(lines, line);) records.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2]["command"], "write");
    EXPECT_EQ(records[2]["result"], "ok");
    EXPECT_EQ(records[2]["port"], "COM1");
}

// An adapter re-plugged after the station started gets another device: the
// station follows the COM name to it, and no longer probes the old one.
TEST(CliStation, TheComNameIsResolvedBeforeEveryProbe) {
    sim::Faults deaf;
    deaf.ignoreHandshake = true;
    CliRig rig({deaf, sim::Faults{}});  // COM1 leads to a unit that never answers, COM2 to a healthy one
    const std::string table = rig.file("unit.tbl");
    ASSERT_EQ(rig.run({"read", "--port", "COM2", "-o", table}).code, 0);
    const std::string log = rig.file("station.log");
    // --station keeps the program running and probing the port, so it runs as a separate process
    // and is ended with SIGINT.
    Started p = startProgram({"--ports-dir", rig.ports.str(), "write", "--station", "--no-backup", "--log", log, "--port",
                              "COM1", table},
                             rig.file("station.txt"));
    // After 800 ms, COM1 is pointed at the healthy unit's device, as a re-plugged adapter would
    // be.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    rig.ports.linkPort("COM1", rig.unit(1).slavePath());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits up to 30 s for the first record in the log, then stops the station. The record must
    // say ok, which only the unit behind the new device could give.
    while (!(fs::exists(log) && !readText(log).empty()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(p.pid, SIGINT);
    EXPECT_EQ(exitStatusOf(p.pid), 130) << readText(p.out);
    EXPECT_NE(readText(log).find("\"result\":\"ok\""), std::string::npos) << readText(p.out);
}

TEST(CliStation, ProgramsEachUnitThatAnswersOnceAndEndsOnCtrlC) {
    CliRig rig;
    const std::string table = changedTable(rig);
    const std::string log = rig.file("station.log");
    const ScratchFolder backups;
    Started p = startProgram({"--ports-dir", rig.ports.str(), "write", "--station", "--backup-dir", backups.str(), "--log",
                              log, "--port", "COM1", table},
                             rig.file("station.txt"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(fs::exists(log) && !readText(log).empty()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The unit stays plugged in: it is not programmed again.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ::kill(p.pid, SIGINT);
    EXPECT_EQ(exitStatusOf(p.pid), 130) << readText(p.out);
    const std::string records = readText(log);
    // One newline means one record: the unit that stayed plugged in for the extra second was
    // programmed only once.
    EXPECT_EQ(std::count(records.begin(), records.end(), '\n'), 1) << records;
    EXPECT_NE(records.find("\"result\":\"ok\""), std::string::npos) << records;
    EXPECT_NE(readText(p.out).find("COM1  ok  NV820Dizi  1.05"), std::string::npos) << readText(p.out);
    // The unit's database equals the changed table's, so the single ok record stands for a real
    // write.
    EXPECT_EQ(rig.unitBytes(0, kDatabaseAddress, kBlockSize), databaseOf(table));
}

} // namespace
} // namespace nv::test

namespace nv::test {
namespace {

TEST(CliStreams, ADashReadsATableFromTheStandardInputOrWritesItToTheStandardOutput) {
    CliRig rig;
    const std::string table = rig.file("unit.tbl");
    const std::string piped = rig.file("piped.tbl");
    ASSERT_EQ(rig.run({"read", "--port", "COM1", "-o", table}).code, 0);
    // The program is run through the shell, so that - is tied to real redirected streams.
    const std::string program = std::string(NV820_PROGRAM) + " --ports-dir " + rig.ports.str();
    // std::system returns a wait status, which is 0 only when the shell exited with 0. Only stdout
    // goes into piped; stderr is discarded so messages cannot mix into the table.
    ASSERT_EQ(std::system((program + " read --port COM1 -o - > " + piped + " 2>/dev/null").c_str()), 0);
    // The table written to the standard output is byte for byte the file that -o wrote.
    EXPECT_EQ(readText(piped), readText(table));
    ASSERT_EQ(std::system((program + " write --no-backup --port COM1 - < " + piped + " >/dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(std::system((program + " verify --port COM1 - < " + piped + " >/dev/null 2>&1").c_str()), 0);
    // Half a table on the standard input is refused.
    const std::string half = readText(table).substr(0, 2000);
    // Only the first 2000 bytes are kept, so the input ends early, and write must refuse it with
    // exit 2 instead of writing part of a table.
    writeText(piped, half);
    const int status = std::system((program + " write --no-backup --port COM1 - < " + piped + " >/dev/null 2>&1").c_str());
    // Only the exit code is taken from the status; the unit's request count is not checked here.
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

// An image area never programmed through the loader holds no sum in its last
// two bytes; verify-image says that this is all that differs.
TEST(CliImage, AnAreaWithoutItsSumIsToldToDifferOnlyThere) {
    CliRig rig;
    const std::string image = rig.file("area.s28");
    // The file is read from the same unit and compared straight back, so the only difference
    // reported must be the sum. 0xEFFFE is the last two bytes of the 0x10000-byte area from
    // 0xE0000 used in the image tests above.
    ASSERT_EQ(rig.run({"read-image", "--port", "COM1", "-o", image}).code, 0);
    const CliRun r = rig.run({"verify-image", "--port", "COM1", image});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("Only the image sum at 0xEFFFE differs"), std::string::npos) << r.out;
}

// A link at a name a command writes is followed to the file it names, and a
// link to nothing is refused, whichever command and option wrote through it.
TEST(CliInput, EveryCommandFollowsALinkToAFileAndRefusesALinkToNothing) {
    namespace fs = std::filesystem;
    CliRig rig;
    const std::string table = rig.file("unit.tbl");
    ASSERT_EQ(rig.run({"read", "--port", "COM1", "-o", table}).code, 0);
    const std::string csv = rig.file("keys.csv");
    ASSERT_EQ(rig.run({"export-csv", table, csv}).code, 0);
    // A sheet that changes the table it is imported into.
    std::string sheet = readText(csv);
    // The export must contain 1234560, or find would give npos to replace. Changing it to 1234599
    // makes import-csv change the table it is given.
    ASSERT_NE(sheet.find("1234560"), std::string::npos);
    sheet.replace(sheet.find("1234560"), 7, "1234599");
    writeText(csv, sheet);
    struct Case {
        const char* name;
        std::vector<std::string> args;  // "OUT" stands for the name written through
    };
    const std::vector<Case> cases = {
        {"read", {"read", "--port", "COM1", "--force", "-o", "OUT"}},
        {"read-image", {"read-image", "--port", "COM1", "--force", "-o", "OUT"}},
        {"export-csv", {"export-csv", "--force", table, "OUT"}},
        {"import-csv", {"import-csv", csv, "OUT"}},
        {"trace", {"--trace", "OUT", "identify", "--port", "COM1"}},
        {"log", {"write", "--no-backup", "--log", "OUT", "--port", "COM1", table}},
    };
    for (const Case& c : cases) {
        // Runs the case with every "OUT" replaced by the given link path.
        const auto through = [&](const std::string& link) {
            std::vector<std::string> args = c.args;
            std::replace(args.begin(), args.end(), std::string("OUT"), link);
            return rig.run(args);
        };
        // Each case gets its own target, link and dangling names, so the cases cannot affect each
        // other.
        const std::string target = rig.file(std::string(c.name) + ".target");
        // import-csv changes a table, so its link leads to one.
        if (std::string(c.name) == "import-csv") fs::copy_file(table, target);
        else writeText(target, "old\n");
        // before holds the target's content, so the test can show that the command wrote through
        // the link.
        const std::string before = readText(target);
        const std::string link = rig.file(std::string(c.name) + ".link");
        fs::create_symlink(target, link);
        const CliRun followed = through(link);
        EXPECT_EQ(followed.code, 0) << c.name << ": " << followed.err;
        // The link must still be a link afterwards: the command wrote into the file it points to
        // instead of replacing it.
        EXPECT_TRUE(fs::is_symlink(link)) << c.name;
        EXPECT_TRUE(readText(target) != before) << c.name << " left the file it links to unchanged";

        // nowhere is never created. A link to it must be refused with exit 2, and must not make
        // the command create the file.
        const std::string nowhere = rig.file(std::string(c.name) + ".nowhere");
        const std::string dangling = rig.file(std::string(c.name) + ".dangling");
        fs::create_symlink(nowhere, dangling);
        const CliRun refused = through(dangling);
        EXPECT_EQ(refused.code, 2) << c.name;
        EXPECT_NE(refused.err.find("is a link to nothing"), std::string::npos) << c.name << ": " << refused.err;
        EXPECT_FALSE(fs::exists(nowhere)) << c.name;
    }
}

} // namespace
} // namespace nv::test
