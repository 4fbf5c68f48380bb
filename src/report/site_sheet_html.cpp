/*
 * Turns a SiteSheet into one self-contained HTML page. siteSheetHtml writes the head with the
 * embedded style, then the title and file line, a summary of frequency and baud, the configuration
 * table from addSettings, the key table from addKeys and an empty signature block. Every text
 * taken from the sheet passes through htmlText before it joins the markup, so a name or message
 * holding < or & cannot break the page. The helpers append to one string in place, so the order of
 * the calls is the order on the page.
 */
#include "report/site_sheet_html.h"

#include <cstddef>

namespace nv {

namespace {

// The page's whole style sheet, written into the head between style tags; the classes it names
// (summary, settings, keys, sign) are the ones the builders below put on their tables.
constexpr const char* kStyle = R"(
@page { margin: 14mm 14mm; }
body { font-family: "DejaVu Sans", Arial, Helvetica, sans-serif; font-size: 9.5pt; color: #000; margin: 0; }
h1 { font-size: 17pt; margin: 0 0 2pt 0; }
h2 { font-size: 11.5pt; margin: 12pt 0 4pt 0; border-bottom: 1px solid #888; }
.file { font-size: 9pt; color: #333; margin: 0 0 8pt 0; }
table { border-collapse: collapse; width: 100%; }
td, th { padding: 2.5pt 5pt; text-align: left; vertical-align: top; }
.summary td { border: 1px solid #888; }
.summary .big { font-size: 14pt; font-weight: bold; }
.label { color: #444; font-size: 8.5pt; }
.settings td { border-bottom: 1px solid #ccc; }
.keys th { border-bottom: 1.5px solid #000; font-size: 9pt; }
.keys td { border-bottom: 1px solid #bbb; }
.keys .name { font-weight: bold; white-space: nowrap; }
.keys .capcode { font-family: "DejaVu Sans Mono", "Courier New", monospace; white-space: nowrap; }
.sign td { padding-top: 22pt; border-bottom: 1px solid #000; width: 33%; }
.sign .gap { border: none; width: 2%; }
.sign th { font-weight: normal; font-size: 8.5pt; color: #444; padding-top: 1pt; }
@media print { body { font-size: 9pt; } }
)";

// Qt's rich text takes a table's width and spacing from these attributes
// only; browsers take them too.
constexpr const char* kTableAttributes = "width=\"100%\" cellspacing=\"0\" cellpadding=\"3\"";

// Two settings to a row: the configuration page holds about twenty.
void addSettings(std::string& html, const SiteSheet& sheet) {
    html += "<h2>Configuration</h2>\n<table class=\"settings\" " + std::string(kTableAttributes) + ">\n";
    // Settings fill the left column top to bottom, then the right: with 5 settings rows is 3, row
    // 0 holds settings 0 and 3, row 1 holds 1 and 4, and row 2 holds 2 and an empty pair. An empty
    // list gives no rows.
    const std::size_t rows = (sheet.settings.size() + 1) / 2;
    for (std::size_t row = 0; row < rows; ++row) {
        html += "<tr>";
        for (const std::size_t i : {row, row + rows}) {
            if (i < sheet.settings.size())
                html += "<td class=\"label\">" + htmlText(sheet.settings[i].name) + "</td><td>" +
                        htmlText(sheet.settings[i].value) + "</td>";
            else
                html += "<td></td><td></td>";
        }
        html += "</tr>\n";
    }
    html += "</table>\n";
}

// One row per sheet key in the sheet's order; a key that is not canned shows an em dash instead of
// a message.
void addKeys(std::string& html, const SiteSheet& sheet) {
    html += "<h2>Keys</h2>\n<table class=\"keys\" " + std::string(kTableAttributes) + ">\n"
            "<tr><th>Key</th><th>Capcode</th><th>Type</th><th>Function bits</th><th>Canned message</th></tr>\n";
    for (const SheetKey& key : sheet.keys) {
        html += "<tr><td class=\"name\">" + htmlText(key.name) + "</td><td class=\"capcode\">" +
                htmlText(key.capcode) + "</td><td>" + htmlText(key.type) + "</td><td>" + htmlText(key.functionBits) +
                "</td><td>" + (key.canned ? htmlText(key.message) : std::string("&#8212;")) + "</td></tr>\n";
    }
    html += "</table>\n";
}

} // namespace

// Escapes one char at a time, so the bytes of a UTF-8 sequence pass through unchanged. Each \r is
// dropped, so a \r\n break gives one <br>, not two.
std::string htmlText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        case '\n': out += "<br>"; break;
        case '\r': break;
        default: out += c;
        }
    }
    return out;
}

std::string siteSheetHtml(const SiteSheet& sheet) {
    // The title holds the file name, escaped once like every other sheet text.
    const std::string title = "Site sheet: " + sheet.fileName;
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                       htmlText(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
    html += "<h1>NV820 Zeda site sheet</h1>\n<p class=\"file\">Table file " + htmlText(sheet.fileName);
    // An empty date, meaning unknown, leaves the file line with the name only.
    if (!sheet.fileDate.empty()) html += ", saved " + htmlText(sheet.fileDate);
    html += "</p>\n";
    // Frequency and baud sit side by side in one bordered row, each a small label above its value
    // in the big class.
    html += "<table class=\"summary\" " + std::string(kTableAttributes) + "><tr><td><span class=\"label\">Frequency</span><br><span class=\"big\">" +
            htmlText(sheet.frequency) + "</span></td><td><span class=\"label\">Baud</span><br><span class=\"big\">" +
            htmlText(sheet.baud) + "</span></td></tr></table>\n";
    addSettings(html, sheet);
    addKeys(html, sheet);
    // The signature block: a row of empty cells with ruled bottoms to write on, narrow borderless
    // gap cells between them, and a row of captions below.
    html += "<table class=\"sign\" " + std::string(kTableAttributes) +
            "><tr><td width=\"32%\"></td><td class=\"gap\"></td><td width=\"32%\"></td><td class=\"gap\"></td>"
            "<td width=\"32%\"></td></tr><tr><th>Installed by</th><th class=\"gap\"></th><th>Date</th>"
            "<th class=\"gap\"></th><th>Customer</th></tr></table>\n";
    html += "</body>\n</html>\n";
    return html;
}

} // namespace nv
