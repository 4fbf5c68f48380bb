// One table of settings-file cases for every platform: the POSIX backend runs
// it natively, the Windows one (the system's profile calls) under Wine or on
// Windows, and both must give the same results. Only what a user can see is
// compared: the values read back and the lines kept; the line endings and
// blank lines each platform writes are its own.

#include "synth/private_profile.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace nv {
namespace {

namespace fs = std::filesystem;

struct Write {
    const char* section;
    const char* key;
    const char* value;
};

struct Read {
    const char* section;
    const char* key;
    const char* defaultText;
    const char* expected;
};

struct Case {
    const char* name;
    std::optional<std::string> before;  // nothing: no file at all
    bool readOnly = false;
    const char* folder = "";            // made inside the scratch folder, UTF-8
    std::vector<Write> writes;
    bool writesSucceed = true;
    std::vector<Read> reads;            // after the writes
    std::vector<std::string> linesKept; // whole lines still in the file afterwards
    const char* singleKey = nullptr;    // a key that must stand on one line only
};

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

int linesForKey(const std::vector<std::string>& lines, const std::string& key) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) return false;
        std::string name = line.substr(0, equals);
        name.erase(name.find_last_not_of(" \t") + 1);
        name.erase(0, name.find_first_not_of(" \t"));
        return lowered(name) == lowered(key);
    }));
}

// The scratch folder's helpers take narrow paths, which Windows reads in its
// ANSI code page; these go through the wide ones.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Windows refuses to write a read-only file to every user. POSIX systems let
// root write anything, and so does Wine run by root; there the case says
// nothing about the backend and is left out.
bool readOnlyFilesAreRefused(const fs::path& folder) {
    const fs::path probe = folder / "probe";
    writeFile(probe, "x");
    fs::permissions(probe, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const bool refused = !std::ofstream(probe, std::ios::app).is_open();
    fs::permissions(probe, fs::perms::owner_write, fs::perm_options::add);
    fs::remove(probe);
    return refused;
}

const std::string kHandEdited =
    "; bench unit 3\n[Reg 0]\nRF_N=1\nNote=tuned by hand\n[Calibration]\nOffset=12\n";

TEST(SettingsFileCases, EveryPlatformGivesTheSameResults) {
    const Case cases[] = {
        {"missing file: the default, and a write creates it", std::nullopt, false, "",
         {{"Reg 0", "RF_N", "242"}}, true,
         {{"Reg 0", "RF_N", "54", "242"}, {"Reg 0", "RF_FN", "360", "360"}, {"Reg 1", "RF_P", "0", "0"}},
         {"[Reg 0]", "RF_N=242"}},
        {"missing file: reads alone leave no file", std::nullopt, false, "", {}, true,
         {{"Reg 0", "RF_N", "54", "54"}}, {}},
        {"read-only file: the write fails and the file stays", std::string("[Reg 0]\nRF_N=1\n"), true, "",
         {{"Reg 0", "RF_N", "2"}}, false,
         {{"Reg 0", "RF_N", "54", "1"}}, {"[Reg 0]", "RF_N=1"}, "RF_N"},
        {"keys in other case: found, and replaced rather than doubled",
         std::string("[reg 0]\nrf_n=5\nRf_Fn=6\n"), false, "",
         {{"REG 0", "RF_N", "7"}}, true,
         {{"Reg 0", "RF_N", "54", "7"}, {"Reg 0", "RF_FN", "360", "6"}, {"reg 0", "rf_fn", "360", "6"}},
         {"[reg 0]"}, "RF_N"},
        {"unknown keys, sections and comments kept", kHandEdited, false, "",
         {{"Reg 0", "RF_N", "2"}, {"Reg 0", "RF_FN", "360"}, {"Reg 9", "R9_C", "19"}}, true,
         {{"Reg 0", "RF_N", "54", "2"}, {"Reg 0", "Note", "", "tuned by hand"},
          {"Calibration", "Offset", "0", "12"}, {"Reg 9", "R9_C", "0", "19"}, {"Reg 0", "RF_FN", "0", "360"}},
         {"; bench unit 3", "[Reg 0]", "Note=tuned by hand", "[Calibration]", "Offset=12", "RF_FN=360"}, "RF_N"},
        {"a folder with a name outside ASCII", std::string("[Reg 0]\nRF_N=8\n"), false, "Jos\xC3\xA9 NV820",
         {{"Reg 1", "RF_R", "4"}}, true,
         {{"Reg 0", "RF_N", "54", "8"}, {"Reg 1", "RF_R", "1", "4"}}, {"RF_N=8", "RF_R=4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchFolder scratch;
        if (c.readOnly && !readOnlyFilesAreRefused(scratch.path())) {
            std::cout << "[ NOTE     ] left out, this user may write read-only files: " << c.name << "\n";
            continue;
        }
        const fs::path folder = scratch.path() / fs::path(std::u8string(
                                                     reinterpret_cast<const char8_t*>(c.folder)));
        fs::create_directories(folder);
        const fs::path file = folder / "NV8202485E.ini";
        if (c.before) writeFile(file, *c.before);
        if (c.readOnly)
            fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);

        for (const Write& w : c.writes)
            EXPECT_EQ(writeProfileString(utf8(file), w.section, w.key, w.value), c.writesSucceed)
                << w.section << "/" << w.key;
        for (const Read& r : c.reads)
            EXPECT_EQ(readProfileString(utf8(file), r.section, r.key, r.defaultText), r.expected)
                << r.section << "/" << r.key;

        EXPECT_EQ(fs::exists(file), c.before.has_value() || !c.writes.empty());
        const std::vector<std::string> lines = linesOf(fileText(file));
        for (const std::string& kept : c.linesKept)
            EXPECT_NE(std::find(lines.begin(), lines.end(), kept), lines.end()) << "line " << kept;
        if (c.singleKey) {
            EXPECT_EQ(linesForKey(lines, c.singleKey), 1) << c.singleKey;
        }

        if (c.readOnly) fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    }
}

} // namespace
} // namespace nv
