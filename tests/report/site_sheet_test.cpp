// The site sheet: what it says of an image, and the page it makes of that.

#include "config/editing_rules.h"
#include "report/site_sheet.h"
#include "report/site_sheet_html.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace nv::test {
namespace {

// Each test starts from the image buildStartupImage makes, returned by value so no two tests share
// one.
UnitImage startupImage() {
    UnitImage image;
    image.buildStartupImage();
    return image;
}

std::string settingOf(const SiteSheet& sheet, const std::string& name) {
    const auto found = std::find_if(sheet.settings.begin(), sheet.settings.end(),
                                    [&](const SheetSetting& s) { return s.name == name; });
    return found == sheet.settings.end() ? "<none>" : found->value;
}

// Edits go in through the same apply and store calls the editor uses; key indices count from zero,
// so index 0 is "Key 1" and index 18 is "F3".
TEST(SiteSheet, SaysWhatTheWindowShows) {
    UnitImage image = startupImage();
    applyCapcodeExit(image, 0, "0012345");
    applyMessageType(image, 0, 1);  // Numeric
    applyCanned(image, 0, true);
    storeMessage(image, 0, "911");
    applyCanned(image, 4, true);
    storeMessage(image, 4, storedMessageText("Caf\xE9\nfloor 2"));  // the unit's code page
    storeMessage(image, 5, "not canned");
    // Baud and heartbeat are set by list index, and the sheet shows the chosen entry's text: index
    // 2 gives "2400 bps" here and "30 sec" for the heartbeat.
    applyBaud(image, 2);
    applyConfigList(image, ConfigList::Heartbeat, 2);
    applyConfigSwitch(image, ConfigSwitch::BeepOff, true);
    applyHeadText(image, HeadText::Led, "Ward <A>");

    const SiteSheet sheet = buildSiteSheet(image, "ward.tbl", "2026-12-14 00:49 UTC");
    EXPECT_EQ(sheet.fileName, "ward.tbl");
    EXPECT_EQ(sheet.baud, "2400 bps");
    // Only the unit is checked, because this test sets no frequency of its own.
    EXPECT_NE(sheet.frequency.find(" MHz"), std::string::npos) << sheet.frequency;
    EXPECT_EQ(settingOf(sheet, "Heartbeat"), "30 sec");
    EXPECT_EQ(settingOf(sheet, "Beep OFF"), "on");
    EXPECT_EQ(settingOf(sheet, "Head of LED Sign Message"), "Ward <A>");
    // The unit's own, not the site's.
    EXPECT_EQ(settingOf(sheet, "Firmware version"), "<none>");

    // Asserted rather than expected, so the indexed checks below cannot read past the end; 19 is
    // Key 1 to Key 16 plus F1 to F3.
    ASSERT_EQ(sheet.keys.size(), 19u);
    EXPECT_EQ(sheet.keys[0].name, "Key 1");
    EXPECT_EQ(sheet.keys[0].capcode, "0012345");
    EXPECT_EQ(sheet.keys[0].type, "Numeric");
    EXPECT_EQ(sheet.keys[0].message, "911");
    // The byte stored in the unit's code page comes back in its two-byte UTF-8 form.
    EXPECT_EQ(sheet.keys[4].message, "Caf\xC3\xA9\nfloor 2");  // as UTF-8
    EXPECT_FALSE(sheet.keys[5].canned);
    EXPECT_EQ(sheet.keys[5].message, "");  // a message the key does not send is not the customer's
    EXPECT_EQ(sheet.keys[18].name, "F3");
}

// Two decimals always stay, and further digits stay only up to the last nonzero one: 150000000 Hz
// keeps "150.00", 152012500 Hz keeps "152.0125", and 5000 Hz gives "0.005".
TEST(SiteSheet, MegahertzKeepTwoDecimalsAndDropTheZerosBeyond) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {433'920'000, "433.92 MHz"}, {152'012'500, "152.0125 MHz"}, {150'000'000, "150.00 MHz"},
        {469'999'999, "469.999999 MHz"}, {5'000, "0.005 MHz"},
    };
    for (const auto& [hertz, text] : cases) EXPECT_EQ(megahertzText(hertz), text) << hertz;
}

// The count is printed in UTC to the minute, whatever the machine's own time zone is.
TEST(SiteSheet, DateInUtc) { EXPECT_EQ(sheetDate(1'797'209'340), "2026-12-14 00:49 UTC"); }

TEST(SiteSheetHtml, OneSelfContainedPageWithEveryKeyAndTextsEscaped) {
    UnitImage image = startupImage();
    applyCanned(image, 2, true);
    storeMessage(image, 2, storedMessageText("<b>Bed & \"A\"</b>\nnext"));
    // The date is empty, so the page must leave out any saved-on wording, and the file name
    // carries markup that has to be escaped.
    const std::string html = siteSheetHtml(buildSiteSheet(image, "<odd>.tbl", ""));
    // rfind from position 0 matches only at the start, so the doctype must be the page's very
    // first text.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(html.find("&lt;b&gt;Bed &amp; &quot;A&quot;&lt;/b&gt;<br>next"), std::string::npos);
    EXPECT_NE(html.find("&lt;odd&gt;.tbl"), std::string::npos);
    // The raw tag must be absent everywhere, not merely escaped in one place.
    EXPECT_EQ(html.find("<b>Bed"), std::string::npos);
    EXPECT_EQ(html.find(", saved"), std::string::npos);  // no date, no claim of one
    // Each name is searched between > and <, so it has to stand as a whole element text.
    for (const char* name : {">Key 1<", ">Key 16<", ">F1<", ">F3<"})
        EXPECT_NE(html.find(name), std::string::npos) << name;
    // Nothing it would fetch from elsewhere.
    for (const char* outside : {"src=", "href=", "@import", "url(", "<script"})
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
}

} // namespace
} // namespace nv::test
