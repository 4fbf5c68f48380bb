// nv820 sheet: the site sheet of a table file as HTML, to a file or the
// standard output, and what it refuses.

#include "cli_rig.h"

#include "cli/unit_session.h"
#include "config/editing_rules.h"
#include "config/table_file.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace nv::test {
namespace {

TEST(CliSheet, WritesTheSheetOfATableAndRefusesWhatItCannotUse) {
    ScratchFolder folder;
    UnitImage image = cli::freshImage();
    // Canned set 3 is applied and its message holds angle brackets, so the page can be checked for
    // HTML escaping below.
    applyCanned(image, 3, true);
    storeMessage(image, 3, "Room <4>");
    const std::string table = folder.file("ward.tbl");
    ASSERT_EQ(saveTableFile(image, table), SaveResult::Saved);
    const std::string html = folder.file("site.html");

    const CliRun written = CliRig::runPlain({"sheet", table, "-o", html});
    EXPECT_EQ(written.code, 0) << written.err;
    const std::string page = readText(html);
    // The text right after "Table file " is ward.tbl, so the page names the table by its file name
    // and not by the full path it was given.
    EXPECT_NE(page.find("Table file ward.tbl, saved "), std::string::npos);
    EXPECT_NE(page.find("Room &lt;4&gt;"), std::string::npos);

    // "-o -" sends the page to the standard output, and it must match the file written above byte
    // for byte.
    const CliRun shown = CliRig::runPlain({"sheet", table, "-o", "-"});
    EXPECT_EQ(shown.code, 0);
    EXPECT_EQ(shown.out, page);

    struct Refused {
        std::vector<std::string> args;
        const char* says;
    };
    // site.html exists from the first run, so the first case is refused for lack of --force; the
    // case with html as input gives an HTML file where a table is expected.
    const Refused refused[] = {
        {{"sheet", table, "-o", html}, "--force"},                     // an existing file is kept
        {{"sheet", table, "-o", folder.file("site.PDF")}, "nv820-sheet-pdf"},
        {{"sheet", folder.file("none.tbl"), "-o", folder.file("x.html")}, "no such file"},
        {{"sheet", html, "-o", folder.file("x.html")}, "bytes"},       // no table file
        {{"sheet", table, "-o", folder.file("no/x.html")}, "folder"},
    };
    for (const Refused& r : refused) {
        const CliRun run = CliRig::runPlain(r.args);
        EXPECT_EQ(run.code, 2) << r.args.back();
        EXPECT_NE(run.err.find(r.says), std::string::npos) << run.err;
    }
    // The refused runs must not leave any of their output names behind as files.
    EXPECT_FALSE(std::filesystem::exists(folder.file("x.html")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("site.PDF")));
    // With --force the existing site.html is replaced and the run succeeds.
    EXPECT_EQ(CliRig::runPlain({"sheet", table, "-o", html, "--force"}).code, 0);
}

} // namespace
} // namespace nv::test
