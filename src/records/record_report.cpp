#include "records/record_report.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace nv::records {

namespace {

// Over more than this many hours the chart counts days instead.
constexpr std::size_t kMaxHourBars = 96;
constexpr std::size_t kListed = 15;
constexpr const char* kPalette[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                    "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string number(double value, int decimals = 0) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string color(std::size_t i) { return kPalette[i % std::size(kPalette)]; }

// "2026-12-13T17:50:02Z" -> its hour "2026-12-13T17" or day "2026-12-13".
std::string bucketOf(const std::string& time, bool byDay) { return time.substr(0, byDay ? 10 : 13); }

// Every hour (or day) from the first to the last, so gaps show as gaps.
std::vector<std::string> buckets(const std::vector<UnitRecord>& records, bool& byDay) {
    std::set<std::string> hours;
    for (const UnitRecord& r : records) hours.insert(bucketOf(r.time, false));
    byDay = hours.size() > kMaxHourBars;
    std::set<std::string> seen;
    for (const UnitRecord& r : records) seen.insert(bucketOf(r.time, byDay));
    return {seen.begin(), seen.end()};
}

std::string unitsChart(const std::vector<UnitRecord>& records, const std::vector<std::string>& stations) {
    bool byDay = false;
    const std::vector<std::string> columns = buckets(records, byDay);
    std::map<std::string, std::map<std::string, int>> counts;  // bucket -> station -> units
    for (const UnitRecord& r : records) ++counts[bucketOf(r.time, byDay)][r.station];
    int most = 1;
    for (const auto& [bucket, perStation] : counts) {
        int sum = 0;
        for (const auto& [s, n] : perStation) sum += n;
        most = std::max(most, sum);
    }
    const double left = 48;
    const double top = 10;
    const double height = 220;
    const double bar = std::clamp(720.0 / static_cast<double>(std::max<std::size_t>(columns.size(), 1)), 6.0, 40.0);
    const double width = left + bar * static_cast<double>(columns.size()) + 20;
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' role='img' width='" + number(std::max(width, 400.0)) +
                      "' height='" + number(top + height + 70) + "' aria-label='units per " +
                      (byDay ? "day" : "hour") + " per station'>\n";
    // Scale: 0, half and the most.
    for (const int mark : {0, most / 2, most}) {
        const double y = top + height - height * mark / most;
        svg += "<line x1='" + number(left) + "' x2='" + number(width - 10) + "' y1='" + number(y) + "' y2='" +
               number(y) + "' stroke='#ddd'/><text x='" + number(left - 6) + "' y='" + number(y + 4) +
               "' text-anchor='end' font-size='11'>" + std::to_string(mark) + "</text>\n";
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const double x = left + bar * static_cast<double>(i);
        double y = top + height;
        for (std::size_t s = 0; s < stations.size(); ++s) {
            const int n = counts[columns[i]][stations[s]];
            if (n == 0) continue;
            const double h = height * n / most;
            y -= h;
            svg += "<rect x='" + number(x + 1, 1) + "' y='" + number(y, 1) + "' width='" +
                   number(bar - 2, 1) + "' height='" + number(h, 1) + "' fill='" + color(s) + "'><title>" +
                   escaped(columns[i] + (byDay ? "" : ":00") + " " + stations[s] + ": " + std::to_string(n) +
                           " unit(s)") +
                   "</title></rect>\n";
        }
        // A label under every bar that has room, else under every few.
        const std::size_t every = std::max<std::size_t>(1, static_cast<std::size_t>(48 / bar));
        if (i % every == 0) {
            const std::string label = byDay ? columns[i].substr(5) : columns[i].substr(5, 5) + " " + columns[i].substr(11) + "h";
            svg += "<text transform='translate(" + number(x + bar / 2, 1) + "," + number(top + height + 8) +
                   ") rotate(60)' font-size='10'>" + escaped(label) + "</text>\n";
        }
    }
    svg += "</svg>\n";
    std::string legend = "<p class='legend'>";
    for (std::size_t s = 0; s < stations.size(); ++s)
        legend += "<span><i style='background:" + color(s) + "'></i>" + escaped(stations[s]) + "</span> ";
    legend += "</p>\n";
    return std::string("<h2>Units per ") + (byDay ? "day" : "hour") + " per station (UTC)</h2>\n" + svg + legend;
}

std::string resultsChart(const std::vector<UnitRecord>& records) {
    std::map<std::string, int> kinds;
    for (const UnitRecord& r : records) ++kinds[r.result];
    std::vector<std::pair<std::string, int>> rows(kinds.begin(), kinds.end());
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    int most = 1;
    for (const auto& [kind, n] : rows) most = std::max(most, n);
    const double rowHeight = 24;
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' role='img' width='640' height='" +
                      number(rowHeight * static_cast<double>(rows.size()) + 10) + "' aria-label='results by kind'>\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double y = 4 + rowHeight * static_cast<double>(i);
        const double w = 400.0 * rows[i].second / most;
        const std::string fill = rows[i].first == "ok" ? "#2ca02c" : "#d62728";
        svg += "<text x='150' y='" + number(y + 15) + "' text-anchor='end' font-size='13'>" + escaped(rows[i].first) +
               "</text><rect x='158' y='" + number(y) + "' width='" + number(std::max(w, 1.0), 1) +
               "' height='18' fill='" + fill + "'/><text x='" + number(164 + w, 1) + "' y='" + number(y + 14) +
               "' font-size='12'>" + std::to_string(rows[i].second) + "</text>\n";
    }
    return "<h2>Results by kind</h2>\n" + svg + "</svg>\n";
}

std::string unitRows(const std::vector<const UnitRecord*>& rows) {
    std::string html =
        "<table><tr><th>time (UTC)</th><th>station</th><th>port</th><th>command</th><th>result</th><th>seconds</th>"
        "<th>table file</th><th>detail</th></tr>\n";
    for (const UnitRecord* r : rows)
        html += "<tr><td>" + escaped(r->time) + "</td><td>" + escaped(r->station) + "</td><td>" + escaped(r->port) +
                "</td><td>" + escaped(r->command) + "</td><td class='" + (r->result == "ok" ? "ok" : "bad") + "'>" +
                escaped(r->result) + "</td><td class='n'>" + number(r->seconds, 1) + "</td><td>" +
                escaped(r->tableFile) + "</td><td>" + escaped(r->result == "ok" ? r->detail : r->detail + "; unit " + r->unitState) +
                "</td></tr>\n";
    return html + "</table>\n";
}

std::string tablesUsed(const std::vector<UnitRecord>& records) {
    struct Use {
        std::set<std::string> files;
        int units = 0;
        int ok = 0;
        std::string first;
        std::string last;
    };
    std::map<std::string, Use> uses;
    for (const UnitRecord& r : records) {
        if (r.tableSha256.empty() || r.command != "write") continue;
        Use& u = uses[r.tableSha256];
        if (!r.tableFile.empty()) u.files.insert(r.tableFile);
        ++u.units;
        if (r.result == "ok") ++u.ok;
        if (u.first.empty() || r.time < u.first) u.first = r.time;
        if (r.time > u.last) u.last = r.time;
    }
    std::string html = "<h2>Table files written</h2>\n";
    if (uses.empty()) return html + "<p>No unit was written.</p>\n";
    html += "<table><tr><th>SHA-256 (start)</th><th>file name(s)</th><th>units</th><th>ok</th><th>first</th><th>last</th></tr>\n";
    for (const auto& [sha, u] : uses) {
        std::string files;
        for (const std::string& f : u.files) files += (files.empty() ? "" : ", ") + f;
        html += "<tr><td title='" + escaped(sha) + "'><code>" + escaped(sha.substr(0, 16)) + "</code></td><td>" +
                escaped(files) + "</td><td class='n'>" + std::to_string(u.units) + "</td><td class='n'>" +
                std::to_string(u.ok) + "</td><td>" + escaped(u.first) + "</td><td>" + escaped(u.last) + "</td></tr>\n";
    }
    return html + "</table>\n";
}

} // namespace

std::string reportHtml(const std::vector<UnitRecord>& records, const std::string& title, const std::string& generatedAt) {
    std::vector<std::string> stations;
    for (const UnitRecord& r : records)
        if (std::find(stations.begin(), stations.end(), r.station) == stations.end()) stations.push_back(r.station);
    std::sort(stations.begin(), stations.end());
    int ok = 0;
    for (const UnitRecord& r : records) ok += r.result == "ok";

    std::string html =
        "<!DOCTYPE html>\n<html lang='en'><head><meta charset='utf-8'>\n"
        // Nothing from anywhere else, and nothing that runs.
        "<meta http-equiv='Content-Security-Policy' content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
        "<title>NV820 Zeda unit records</title>\n<style>\n"
        "body{font-family:sans-serif;margin:24px;color:#222;max-width:1100px}\n"
        "h1{font-size:22px}h2{font-size:17px;margin-top:28px;border-bottom:1px solid #ccc}\n"
        "table{border-collapse:collapse;font-size:13px}td,th{border:1px solid #ccc;padding:3px 7px;text-align:left}\n"
        "th{background:#f0f0f0}td:first-child,td.ok,td.bad{white-space:nowrap}td.n{text-align:right}td.ok{color:#1a7f1a}td.bad{color:#b00;font-weight:bold}\n"
        ".legend span{margin-right:14px;font-size:13px}.legend i{display:inline-block;width:11px;height:11px;"
        "margin-right:4px}\n.summary b{font-size:18px}\n</style></head><body>\n"
        "<h1>NV820 Zeda unit records</h1>\n<p>" +
        escaped(title) + "<br>Made " + escaped(generatedAt) + " (UTC)</p>\n";
    html += "<p class='summary'><b>" + std::to_string(records.size()) + "</b> unit operation(s), <b>" +
            std::to_string(ok) + "</b> ok, <b>" + std::to_string(records.size() - static_cast<std::size_t>(ok)) +
            "</b> not ok, on <b>" + std::to_string(stations.size()) + "</b> station(s)";
    if (!records.empty()) html += ", from " + escaped(records.front().time) + " to " + escaped(records.back().time);
    html += ".</p>\n";
    if (records.empty()) return html + "<p>No records match.</p>\n</body></html>\n";

    html += unitsChart(records, stations);
    html += resultsChart(records);

    std::vector<const UnitRecord*> slowest;
    for (const UnitRecord& r : records) slowest.push_back(&r);
    std::sort(slowest.begin(), slowest.end(), [](const UnitRecord* a, const UnitRecord* b) { return a->seconds > b->seconds; });
    if (slowest.size() > kListed) slowest.resize(kListed);
    html += "<h2>The slowest units</h2>\n" + unitRows(slowest);

    std::vector<const UnitRecord*> failing;
    for (auto r = records.rbegin(); r != records.rend(); ++r)
        if (r->result != "ok") failing.push_back(&*r);
    const std::size_t failures = failing.size();
    if (failing.size() > 50) failing.resize(50);
    html += "<h2>Units that failed</h2>\n";
    if (failing.empty()) {
        html += "<p>None.</p>\n";
    } else {
        html += "<p>" + std::to_string(failures) + " in all" + (failures > failing.size() ? "; the newest 50 here" : "") +
                ".</p>\n" + unitRows(failing);
    }
    html += tablesUsed(records);
    return html + "</body></html>\n";
}

} // namespace nv::records
