// The HTML report: one page that needs nothing else, that no record can
// break out of, with each part a reader looks for.

#include "records/record_report.h"

#include <gtest/gtest.h>

namespace nv::test {
namespace {

records::UnitRecord unit(const std::string& time, const std::string& station, const std::string& result, double seconds) {
    records::UnitRecord r;
    r.time = time;
    r.station = station;
    r.port = "COM1";
    r.command = "write";
    r.result = result;
    r.seconds = seconds;
    r.tableFile = "line.tbl";
    r.tableSha256 = std::string(64, 'c');
    return r;
}

TEST(RecordReport, OnePageWithEveryPartAndNothingThatRuns) {
    std::vector<records::UnitRecord> rows{
        unit("2026-12-13T08:01:00Z", "line-1", "ok", 21.5), unit("2026-12-13T08:20:00Z", "line-2", "ok", 20.0),
        unit("2026-12-13T10:02:00Z", "line-1", "refused", 4.0), unit("2026-12-13T10:30:00Z", "line-1", "ok", 95.0)};
    rows[2].detail = "Write failed: <b>the unit refused</b>";
    rows[2].station = "line-1";
    rows[3].station = "<script>alert(1)</script>";
    const std::string html = records::reportHtml(rows, "Records in /tmp/r.sqlite & more", "2026-12-13T11:00:00Z");
    for (const char* part : {"Units per hour per station", "Results by kind", "The slowest units", "Units that failed",
                             "Table files written", "<svg", "line.tbl", "Records in /tmp/r.sqlite &amp; more"})
        EXPECT_NE(html.find(part), std::string::npos) << part;
    // Nothing runs, nothing is fetched, and a record's text stays text.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<b>the unit"), std::string::npos);
    EXPECT_NE(html.find("&lt;b&gt;the unit refused&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(html.find("src="), std::string::npos);
    EXPECT_EQ(html.find("href="), std::string::npos);
    // The slowest unit comes first among the slowest.
    const auto slowest = html.find("The slowest units");
    EXPECT_LT(html.find("95.0", slowest), html.find("21.5", slowest));
}

TEST(RecordReport, NoRecordsSaysSo) {
    const std::string html = records::reportHtml({}, "Records", "now");
    EXPECT_NE(html.find("No records match."), std::string::npos);
    EXPECT_EQ(html.find("<svg"), std::string::npos);
}

} // namespace
} // namespace nv::test
