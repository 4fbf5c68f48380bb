// The site sheet as PDF: its words read back with pdftotext, on one page of
// the paper asked for; and nv820-sheet-pdf, which writes it without a display.

#include "config/editing_rules.h"
#include "config/table_file.h"
#include "report/gui/site_sheet_printer.h"
#include "report/site_sheet.h"
#include "support/temp_folder.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace nv::test {
namespace {

// Key 16 (index 15) gets a capcode and a canned message, and F3 (index 18) a canned message with a
// non-ASCII letter, so the PDF must carry both ends of the key list and a converted text;
// heartbeat index 2 reads "30 sec".
UnitImage wardImage() {
    UnitImage image;
    image.buildStartupImage();
    applyCapcodeExit(image, 15, "0777001");
    applyCanned(image, 15, true);
    storeMessage(image, 15, storedMessageText("Nurse call Room 12"));
    applyCanned(image, 18, true);
    storeMessage(image, 18, storedMessageText("Caf\xE9 fire door"));
    applyConfigList(image, ConfigList::Heartbeat, 2);
    return image;
}

// The PDF's text as pdftotext gives it, pages apart by form feeds.
std::string pdfText(const std::string& pdf, const ScratchFolder& folder) {
#ifndef NV_PDFTOTEXT
    (void)pdf;
    (void)folder;
    // Without the tool the text is empty; every caller checks havePdfToText first, so nothing
    // treats this as a real result.
    return {};
#else
    const std::string text = folder.file("text.txt");
    // Both paths are single-quoted for the shell so names with spaces pass whole; -layout keeps
    // each row's words together on one line.
    const std::string command = std::string(NV_PDFTOTEXT) + " -layout '" + pdf + "' '" + text + "'";
    // EXPECT rather than ASSERT, so a failed run still returns whatever text exists and the checks
    // that follow show what is missing.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return readText(text);
#endif
}

bool havePdfToText() {
#ifdef NV_PDFTOTEXT
    return true;
#else
    return false;
#endif
}

// Text with no form feed counts as 0 pages, so an empty or failed conversion fails the one-page
// check instead of passing it.
int pagesOf(const std::string& text) {
    // pdftotext ends every page with a form feed.
    return static_cast<int>(std::count(text.begin(), text.end(), '\f'));
}

// Each paper gets its own scratch folder and PDF, so one paper's file can never answer for the
// other.
TEST(SiteSheetPdf, EveryKeyAndTheSettingsOnOnePageOfEitherPaper) {
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const SiteSheet sheet = buildSiteSheet(wardImage(), "ward 3.tbl", "2026-12-14 00:49 UTC");
    for (const QPageSize::PageSizeId paper : {QPageSize::A4, QPageSize::Letter}) {
        ScratchFolder folder;
        const std::string pdf = folder.file("site.pdf");
        // An empty QString means the PDF was written; any other text is the reason it was not.
        ASSERT_EQ(writeSiteSheetPdf(sheet, QString::fromStdString(pdf), QPageSize(paper)), QString());
        const std::string text = pdfText(pdf, folder);
        // The word list below has "Key 1 " with a trailing space, so that "Key 16" alone cannot
        // satisfy it.
        EXPECT_EQ(pagesOf(text), 1) << text;
        // (pdftotext joins f and i into one ligature character, so no words hold "fi".)
        for (const char* words : {"NV820 Zeda site sheet", "ward 3.tbl", "2026-12-14 00:49 UTC", sheet.frequency.c_str(),
                                  "1200 bps", "Heartbeat", "30 sec", "Key 1 ", "Key 16", "0777001",
                                  "Nurse call Room 12", "Caf\xC3\xA9 ", "F3", "Installed by"})
            EXPECT_NE(text.find(words), std::string::npos) << words << " in:\n" << text;
    }
}

// The folder named in the path is never made, so the write must fail, return a reason and leave no
// partial file behind.
TEST(SiteSheetPdf, AFolderThatIsNotThereLeavesNoFileAndSaysWhy) {
    ScratchFolder folder;
    const std::string pdf = folder.file("missing/site.pdf");
    const SiteSheet sheet = buildSiteSheet(wardImage(), "ward.tbl", "");
    EXPECT_FALSE(writeSiteSheetPdf(sheet, QString::fromStdString(pdf), QPageSize(QPageSize::A4)).isEmpty());
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// The program runs through the shell with its standard error sent to err.txt, which each run
// overwrites, so the file holds only the last run's messages.
TEST(SiteSheetPdfProgram, WritesTheSheetOfATableAndRefusesWhatItCannotUse) {
    ScratchFolder folder;
    UnitImage image = wardImage();
    const std::string table = folder.file("ward.tbl");
    ASSERT_EQ(saveTableFile(image, table), SaveResult::Saved);
    const std::string pdf = folder.file("site.pdf");
    const std::string program = NV820_SHEET_PDF;
    const auto run = [&](const std::string& args) {
        return std::system((program + " " + args + " 2>'" + folder.file("err.txt") + "'").c_str());
    };
    // Exit status 0 is success; on failure the captured error text is printed with the check.
    ASSERT_EQ(run("'" + table + "' -o '" + pdf + "' --paper letter"), 0) << readText(folder.file("err.txt"));
    if (havePdfToText()) {
        EXPECT_NE(pdfText(pdf, folder).find("Nurse call Room 12"), std::string::npos);
    }

    // An existing file is kept without --force; a file that is no table is refused.
    EXPECT_NE(run("'" + table + "' -o '" + pdf + "'"), 0);
    // The refusal has to say why: the error text must contain "exists".
    EXPECT_NE(readText(folder.file("err.txt")).find("exists"), std::string::npos);
    // With --force the same output is overwritten and the run succeeds.
    EXPECT_EQ(run("'" + table + "' -o '" + pdf + "' --force"), 0);
    const std::string other = folder.file("other.pdf");
    // A PDF given where a table is expected is refused, and the output it names must not appear.
    EXPECT_NE(run("'" + pdf + "' -o '" + other + "'"), 0);
    EXPECT_FALSE(std::filesystem::exists(other));
    // An unknown paper name is refused before anything is written.
    EXPECT_NE(run("'" + table + "' -o '" + other + "' --paper a5"), 0);
    EXPECT_FALSE(std::filesystem::exists(other));
}

} // namespace
} // namespace nv::test

// The offscreen platform is set only when the caller chose none, so the tests need no display
// while a chosen platform still wins; QGuiApplication is made before gtest reads the arguments, so
// Qt takes its own options first.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
