// nv820 as a second local account would attack it: links and files planted
// in folders others may change, a ports folder of another user, a name taken
// while a unit is read. The tests run as root where they can, as the tool
// often does, and give the planted things to "nobody".

#include "cli_rig.h"

#include "support/child_process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace nv::test {
namespace {

namespace fs = std::filesystem;

bool asRoot() { return ::geteuid() == 0; }

std::size_t requestsOf(CliRig& rig) {
    return rig.unit(0).withUnit([](sim::SimulatedUnit& u) { return u.requestCount(); });
}

// `nv820 ports` says a ports folder others may change is not used; every
// command that opens a port keeps to the same rule.
TEST(CliSharedFolders, APortsFolderWhoseLinksAreNotUsedSendsNoCommandAnywhere) {
    CliRig rig;
    struct Case {
        const char* name;
        mode_t mode;
        bool otherOwner;
        const char* says;
    };
    const Case cases[] = {
        {"group-writable", 0775, false, "other users may change the ports folder"},
        {"of another user", 0755, true, "belongs to another user"},
    };
    const std::string table = rig.file("unit.tbl");
    ASSERT_EQ(rig.run({"read", "--port", "COM1", "-o", table}).code, 0);
    const std::size_t before = requestsOf(rig);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherOwner && !asRoot()) continue;
        ::chmod(rig.ports.str().c_str(), c.mode);
        if (c.otherOwner) {
            ASSERT_EQ(::chown(rig.ports.str().c_str(), kNobody, kNobody), 0);
        }
        const CliRun ports = rig.run({"ports"});
        EXPECT_NE(ports.out.find(c.says), std::string::npos) << ports.out;
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"identify", "--port", "COM1"},
              std::vector<std::string>{"write", "--no-backup", "--port", "COM1", table},
              std::vector<std::string>{"read", "--port", "COM1", "-o", rig.file("other.tbl")}}) {
            const CliRun r = rig.run(command);
            EXPECT_EQ(r.code, 3) << command[0];
            EXPECT_NE(r.err.find(c.says), std::string::npos) << command[0] << ": " << r.err;
        }
        EXPECT_EQ(requestsOf(rig), before);
        ::chown(rig.ports.str().c_str(), 0, 0);
        ::chmod(rig.ports.str().c_str(), 0755);
    }
}

// --backup-dir given a name that leads through another user's link: the
// folder it leads to keeps its mode and gets no backup.
TEST(CliSharedFolders, ABackupFolderReachedThroughAPlantedLinkIsRefusedUntouched) {
    if (!asRoot()) GTEST_SKIP() << "needs root to plant a link of another user";
    CliRig rig;
    const fs::path victim = rig.files / "victim";
    fs::create_directory(victim);
    ::chmod(victim.c_str(), 0755);
    const fs::path shared = rig.files / "tmp";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    const fs::path link = shared / "backups";
    fs::create_symlink(victim, link);
    ASSERT_EQ(::lchown(link.c_str(), kNobody, kNobody), 0);
    const std::string table = rig.file("unit.tbl");
    ASSERT_EQ(rig.run({"read", "--port", "COM1", "-o", table}).code, 0);
    const std::size_t before = requestsOf(rig);

    const CliRun r = rig.run({"write", "--port", "COM1", "--backup-dir", link.string(), table});
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("link of another user"), std::string::npos) << r.err;
    struct stat s {};
    ASSERT_EQ(::stat(victim.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 07777, 0755u);
    EXPECT_TRUE(fs::is_empty(victim));
    EXPECT_EQ(requestsOf(rig), before);
}

// A name that was free when read -o checked it, taken by another user while
// the unit was read: their file keeps its content, mode and owner.
TEST(CliSharedFolders, ReadDoesNotReplaceAFileThatAppearedWhileTheUnitWasRead) {
    CliRig rig;
    const fs::path shared = rig.files / "tmp";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    // In /tmp another account's file; in the user's own folder, one of theirs.
    for (const fs::path& out : {shared / "unit.tbl", rig.files / "own.tbl"}) {
        SCOPED_TRACE(out.string());
        const std::size_t before = requestsOf(rig);
        CliRun r;
        std::thread reading([&] { r = rig.run({"read", "--port", "COM1", "-o", out.string()}); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (requestsOf(rig) == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        writeText(out.string(), "theirs");
        ::chmod(out.c_str(), 0666);
        if (asRoot() && out.parent_path() == shared) {
            ASSERT_EQ(::chown(out.c_str(), kNobody, kNobody), 0);
        }
        reading.join();
        EXPECT_EQ(r.code, 2) << r.err;
        const bool said = r.err.find("appeared meanwhile") != std::string::npos ||
                          r.err.find("belongs to another user") != std::string::npos;
        EXPECT_TRUE(said) << r.err;
        EXPECT_EQ(readText(out.string()), "theirs");
    }
}

// /tmp/LINK/out.tbl, LINK another user's link to a victim's folder: refused
// before the unit is touched, for every command that writes a file.
TEST(CliSharedFolders, ALinkOfAnotherUserOnTheWayIsRefusedBeforeTheUnitIsTouched) {
    if (!asRoot()) GTEST_SKIP() << "needs root to plant a link of another user";
    CliRig rig;
    const fs::path victim = rig.files / "victim";
    fs::create_directory(victim);
    writeText((victim / "out.tbl").string(), "precious");
    const fs::path shared = rig.files / "tmp";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    fs::create_symlink(victim, shared / "LINK");
    ASSERT_EQ(::lchown((shared / "LINK").c_str(), kNobody, kNobody), 0);
    const std::string through = (shared / "LINK" / "out.tbl").string();
    const std::string table = rig.file("unit.tbl");
    ASSERT_EQ(rig.run({"read", "--port", "COM1", "-o", table}).code, 0);
    const std::size_t before = requestsOf(rig);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"read", "--port", "COM1", "-o", through, "--force"},
          std::vector<std::string>{"--trace", through, "identify", "--port", "COM1"},
          std::vector<std::string>{"--log", through, "write", "--no-backup", "--port", "COM1", table}}) {
        const CliRun r = rig.run(command);
        EXPECT_EQ(r.code, 2) << command[0] << ": " << r.err;
    }
    EXPECT_EQ(requestsOf(rig), before);
    EXPECT_EQ(readText((victim / "out.tbl").string()), "precious");
}

// A trace file another user put in a shared folder receives nothing.
TEST(CliSharedFolders, ATraceFilePlantedByAnotherUserIsRefused) {
    if (!asRoot()) GTEST_SKIP() << "needs root to own a file of another user";
    CliRig rig;
    const fs::path shared = rig.files / "tmp";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    const fs::path trace = shared / "trace.txt";
    writeText(trace.string(), "");
    ::chmod(trace.c_str(), 0666);
    ASSERT_EQ(::chown(trace.c_str(), kNobody, kNobody), 0);
    const CliRun r = rig.run({"--trace", trace.string(), "identify", "--port", "COM1"});
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("belongs to another user"), std::string::npos) << r.err;
    EXPECT_EQ(readText(trace.string()), "");
    EXPECT_EQ(requestsOf(rig), 0u);
}

// A trace that cannot be written in full (a full disk, here the file size
// limit of the shell) is warned about, as a log is. No record is kept: the
// limit would stop the records file too, before any unit is touched.
TEST(CliSharedFolders, ATraceThatCannotBeWrittenInFullIsWarnedAbout) {
    CliRig rig;
    const fs::path trace = rig.files / "trace.txt";
    const fs::path said = rig.files / "said.txt";
    const std::string command = "trap '' XFSZ; ulimit -f 1; exec " + std::string(NV820_PROGRAM) + " --ports-dir " +
                                rig.ports.str() + " --no-records --trace " + trace.string() + " identify --port COM1 >/dev/null 2>" +
                                said.string();
    const int status = std::system(("bash -c \"" + command + "\"").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(fs::file_size(trace), 1024u);
    EXPECT_NE(readText(said.string()).find("nv820: warning: the trace could not be written in full"), std::string::npos)
        << readText(said.string());
}

} // namespace
} // namespace nv::test
