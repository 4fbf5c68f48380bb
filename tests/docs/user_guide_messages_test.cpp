// The user guide ends with a table of every message the tool can show. This
// test reads the program's own sources for the texts it can show and fails
// for each one the table lacks, so a message added to the code without a row
// in the guide is caught at once.
//
// What counts as a shown text, read from the code (comments left out):
//  - a text constant named k<Name>, from its string literals (adjacent
//    literals joined), unless it is listed in kNotShown below;
//  - every string literal of a statement that shows or reports a text:
//    a message box (showBox, showMessage, showError), the status line
//    (setStatusText), a CLI error or outcome (CliError, refuse, ExitCode::,
//    a detail, message or error member set, err << ...), an error's text
//    (runtime_error), or a text function's return (a return statement that
//    begins with a literal or adds one to a text, or a refusal);
//  - the texts in the rows of the tables named in kShownTables.
// A literal checks out when each of its lines, trimmed, stands verbatim in
// the guide's messages section; pieces shorter than six characters (": ",
// " (") are glue between the parts of a composed text and are not checked.
//
// The other way round, a row must say what the program says: each text in
// backticks in the first column of the tables, cut at its <placeholders>
// and "...", leaves pieces the program must compose from its literals, so a
// row worded after a text the code no longer shows fails, naming the row.

#include "config/editing_messages.h"
#include "link/connection.h"
#include "link/frame_layer.h"
#include "link/image_programming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = NV_SOURCE_DIR;
constexpr const char* kMessagesHeading = "\n## Messages";

// Named text constants that are never shown as a message: names and codes
// for files, the wire and the unit, filters, the password.
const std::set<std::string> kNotShown = {
    "kModelName",  "kReserved",    "kVersion",         "kImageFilter",  "kWindowCaption",
    "kPassword",   "kSaveFilter",  "kOpenFilter",      "kIdentifier",   "kResetText",
    "kByteOrderMark", "kRegisterSettingsFileName", "kKeyCsvHeader", "kAppTitle",
    "kUnknownFrequencyText", "kComPortKey", "kGeometryKey", "kMaximizedKey", "kLetters",
    "kDefaultPlatform", "kOnePort", "kSeveralPorts", "kBackupDir",
};

// Tables whose rows carry shown texts among their other values.
const std::set<std::string> kShownTables = {"kReadOrder"};

// Folders of the programs a user meets: the window and nv820. The simulated
// unit is a test and training aid with texts of its own.
const std::vector<std::string> kShownFolders = {"src/common", "src/config", "src/link",
                                                "src/synth",  "src/shell",  "src/cli",  "src/report"};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text of a C++ string literal's body: escapes resolved.
std::string unescape(const std::string& body) {
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        const char c = body[++i];
        if (c == 'n') out += '\n';
        else if (c == 't') out += '\t';
        else if (c == 'r') out += '\r';
        else if (c == 'x') {  // a byte in hex: not text a reader can look up
            while (i + 1 < body.size() && std::isxdigit(static_cast<unsigned char>(body[i + 1])) != 0) ++i;
            out += '\x01';
        } else out += c;
    }
    return out;
}

// A source file with its comments blanked and every string literal replaced
// by @N@, N its place in `literals`; character literals are kept as they are.
struct Lexed {
    std::string code;
    std::vector<std::string> literals;
};

Lexed lex(const std::string& src) {
    Lexed out;
    std::size_t i = 0;
    while (i < src.size()) {
        if (src.compare(i, 2, "//") == 0) {
            while (i < src.size() && src[i] != '\n') ++i;
        } else if (src.compare(i, 2, "/*") == 0) {
            const std::size_t end = src.find("*/", i + 2);
            i = end == std::string::npos ? src.size() : end + 2;
        } else if (src[i] == '\'' && (i == 0 || std::isalnum(static_cast<unsigned char>(src[i - 1])) == 0)) {
            // a character literal; a quote after a digit is a digit separator
            std::size_t j = i + 1;
            while (j < src.size() && src[j] != '\'') j += src[j] == '\\' ? 2u : 1u;
            out.code.append(src, i, j + 1 - i);
            i = j + 1;
        } else if (src[i] == '"') {
            std::size_t j = i + 1;
            while (j < src.size() && src[j] != '"') j += src[j] == '\\' ? 2u : 1u;
            out.code += "@" + std::to_string(out.literals.size()) + "@";
            out.literals.push_back(unescape(src.substr(i + 1, j - i - 1)));
            i = j + 1;
        } else {
            out.code += src[i++];
        }
    }
    return out;
}

// The literals of a stretch of lexed code; adjacent ones joined, as the
// compiler joins them.
std::vector<std::string> literalsIn(const std::string& stretch, const Lexed& lexed) {
    static const std::regex run(R"((?:@\d+@\s*)+)");
    static const std::regex one(R"(@(\d+)@)");
    std::vector<std::string> texts;
    for (std::sregex_iterator r(stretch.begin(), stretch.end(), run), end; r != end; ++r) {
        std::string joined;
        const std::string part = r->str();
        for (std::sregex_iterator o(part.begin(), part.end(), one); o != end; ++o)
            joined += lexed.literals[std::stoul((*o)[1].str())];
        texts.push_back(joined);
    }
    return texts;
}

struct ShownText {
    std::string text;
    std::string where;
};

struct Source {
    std::string where;
    Lexed lexed;
};

std::vector<Source> sources() {
    std::vector<Source> found;
    for (const std::string& folder : kShownFolders)
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kRoot / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".cpp" || ext == ".h")
                found.push_back({fs::relative(entry.path(), kRoot).generic_string(), lex(readFile(entry.path()))});
        }
    return found;
}

std::vector<ShownText> shownTexts() {
    static const std::regex constant(R"(\b(k[A-Z]\w*)\s*(?:\[\])?\s*=\s*((?:@\d+@\s*)+))");
    static const std::regex trigger(
        R"(showBox\(|showMessage\(|showError\(|setStatusText\(|CliError\(|\brefuse\(|ExitCode::|)"
        R"(\.(?:detail|message|error)\s*=[^=]|\berr\s*<<|\bruntime_error\(|)"
        R"(\breturn\s+@|\breturn\s+\w+\s*\+\s*@|\breturn\s*\{\s*std::nullopt)");
    static const std::regex table(R"(\b(k[A-Z]\w*)\s*\{\{)");
    std::vector<ShownText> texts;
    for (const auto& [where, lexed] : sources()) {
        for (std::sregex_iterator m(lexed.code.begin(), lexed.code.end(), constant), end; m != end; ++m) {
            if (kNotShown.count((*m)[1].str()) != 0) continue;
            for (const std::string& t : literalsIn((*m)[2].str(), lexed))
                texts.push_back({t, where + " " + (*m)[1].str()});
        }
        for (std::sregex_iterator m(lexed.code.begin(), lexed.code.end(), table), end; m != end; ++m) {
            if (kShownTables.count((*m)[1].str()) == 0) continue;
            const std::size_t from = static_cast<std::size_t>(m->position());
            const std::size_t to = lexed.code.find("};", from);
            for (const std::string& t : literalsIn(lexed.code.substr(from, to - from), lexed))
                texts.push_back({t, where + " " + (*m)[1].str()});
        }
        for (std::sregex_iterator m(lexed.code.begin(), lexed.code.end(), trigger), end; m != end; ++m) {
            const std::size_t from = static_cast<std::size_t>(m->position());
            const std::size_t to = lexed.code.find(';', from);
            for (const std::string& t : literalsIn(lexed.code.substr(from, to - from), lexed))
                texts.push_back({t, where});
        }
    }
    return texts;
}

std::string trimmed(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// The pieces of a shown text a reader would look up: its lines, trimmed,
// long enough to be words rather than glue.
std::vector<std::string> piecesToFind(const std::string& text) {
    std::vector<std::string> pieces;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        for (std::size_t cut; (cut = line.find('\x01')) != std::string::npos;) line.erase(cut, 1);
        line = trimmed(line);
        const bool hasWord = std::any_of(line.begin(), line.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
        if (line.size() >= 6 && hasWord && line.find('%') == std::string::npos) pieces.push_back(line);
    }
    return pieces;
}

std::string messagesSection() {
    const std::string guide = readFile(kRoot / "docs" / "user-guide.md");
    const std::size_t at = guide.find(kMessagesHeading);
    return at == std::string::npos ? std::string() : guide.substr(at);
}

// Every text in the program's sources: each run of adjacent literals,
// joined, wherever it stands, as a composed text may take its parts from
// anywhere (a constant, a table, a helper that appends a tail).
std::vector<std::string> programTexts() {
    std::set<std::string> texts;
    for (const Source& source : sources())
        for (const std::string& t : literalsIn(source.lexed.code, source.lexed))
            if (!t.empty()) texts.insert(t);
    return {texts.begin(), texts.end()};
}

// Whether the program can show a piece of a guide's text: it lies inside one
// of the program's texts, or runs from the end of one through whole texts
// into the start of another, as texts joined with + read.
bool composedOf(const std::string& piece, const std::vector<std::string>& texts) {
    std::vector<bool> reached(piece.size() + 1, false);
    for (const std::string& t : texts) {
        if (t.find(piece) != std::string::npos) return true;
        const std::size_t from = t.size() > piece.size() ? t.size() - piece.size() : 0;
        for (std::size_t at = t.find(piece[0], from); at != std::string::npos; at = t.find(piece[0], at + 1))
            if (piece.compare(0, t.size() - at, t, at) == 0) reached[t.size() - at] = true;
    }
    for (std::size_t at = 1; at < piece.size(); ++at) {
        if (!reached[at]) continue;
        const std::string_view rest = std::string_view(piece).substr(at);
        for (const std::string& t : texts) {
            if (rest.starts_with(t)) reached[at + t.size()] = true;
            else if (std::string_view(t).starts_with(rest)) return true;
        }
    }
    return reached[piece.size()];
}

// The pieces of a guide's text the program must say word for word: the
// stretches between its <placeholders> and "...", without the spaces and
// punctuation that join them to the parts filled in, long enough to be
// wording rather than glue.
std::vector<std::string> wordedPieces(const std::string& text) {
    static const std::string glue = " :;,.()\"'";
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t close = text.find_first_of("<>", i + 1);
        if (text[i] == '<' && close != std::string::npos && text[close] == '>') {
            parts.emplace_back();
            i = close;
        } else if (text.compare(i, 3, "...") == 0) {
            parts.emplace_back();
            i += 2;
        } else {
            parts.back() += text[i];
        }
    }
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string piece = parts[i];
        if (i > 0) piece.erase(0, std::min(piece.size(), piece.find_first_not_of(glue)));
        if (i + 1 < parts.size()) piece.erase(piece.find_last_not_of(glue) + 1);
        if (piece.size() >= 12) pieces.push_back(piece);
    }
    return pieces;
}

// The texts in backticks in the first column of each table row of the
// section, with the row's first column to name it by.
std::vector<ShownText> guideTexts(const std::string& section) {
    std::vector<ShownText> texts;
    std::istringstream lines(section);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("| ") || line.starts_with("|---")) continue;
        std::size_t end = 2;
        for (bool inQuote = false; end < line.size() && (inQuote || line[end] != '|'); ++end)
            if (line[end] == '`') inQuote = !inQuote;
        const std::string cell = line.substr(2, end - 2);
        for (std::size_t open = cell.find('`'); open != std::string::npos;) {
            const std::size_t close = cell.find('`', open + 1);
            if (close == std::string::npos) break;
            texts.push_back({cell.substr(open + 1, close - open - 1), cell.substr(0, 100)});
            open = cell.find('`', close + 1);
        }
    }
    return texts;
}

} // namespace

TEST(UserGuideMessages, TheReadingFindsTheKnownKindsOfText) {
    // The reading itself: texts of every kind the rules name are found, so an
    // empty or broken reading cannot pass as "nothing missing".
    std::set<std::string> found;
    for (const ShownText& t : shownTexts()) found.insert(t.text);
    // Where the code keeps a text in a table of its own, the text comes from
    // there; the rest stand in .cpp files and the window's Qt headers.
    for (const char* known : {nv::msg::kEepromDataError, nv::kMessageTooLongMessage, nv::msg::kReady,
                              nv::msg::kOpenFileFirst, "Password Error!", " failed: the port could not be opened (",
                              "Save Error!"})
        EXPECT_EQ(found.count(known), 1u) << known;
    EXPECT_EQ(found.count("Mint_Owl"), 0u) << "the password is no message";
}

TEST(UserGuideMessages, EveryTextTheToolCanShowIsInTheGuidesTable) {
    const std::string section = messagesSection();
    ASSERT_FALSE(section.empty()) << "docs/user-guide.md has no \"## Messages\" section";
    std::set<std::string> missing;
    for (const ShownText& t : shownTexts())
        for (const std::string& piece : piecesToFind(t.text))
            if (section.find(piece) == std::string::npos) missing.insert(piece + "    (" + t.where + ")");
    std::string list;
    for (const std::string& m : missing) list += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << missing.size()
                                 << " texts the tool can show are missing from the messages table of "
                                    "docs/user-guide.md:"
                                 << list;
}

TEST(UserGuideMessages, APieceChecksOutOnlyAsTheProgramComposesIt) {
    const std::vector<std::string> texts = {"line ", ": ", "index \"", "\" is not 1 to 19", "; nothing was written",
                                            "Reset", " failed: the unit did not answer the ", "reset",
                                            ". Check the cable, the power and the port, then try again"};
    const struct {
        const char* piece;
        bool shown;
    } cases[] = {
        {"is not 1 to 19", true},                                  // inside one text
        {"is not 1 to 19; nothing was written", true},             // a text, then the tail a helper appends
        {"Reset failed: the unit did not answer the reset. Check the cable", true},
        {"is not 1 to 20; nothing was written", false},            // a changed word
        {"Reset failed: the unit did not acknowledge the reset", false},
        {"is not 1 to 19 nothing was written", false},             // joined where the program does not join
        {"nothing was written; is not 1 to 19", false},            // the parts out of order
    };
    for (const auto& c : cases) EXPECT_EQ(composedOf(c.piece, texts), c.shown) << c.piece;

    EXPECT_EQ(wordedPieces("line <n>: index \"<text>\" is not 1 to 19; nothing was written"),
              (std::vector<std::string>{"is not 1 to 19; nothing was written"}));
    EXPECT_EQ(wordedPieces("<what> failed: the port could not be opened (<reason>)"),
              (std::vector<std::string>{"failed: the port could not be opened"}));
    EXPECT_EQ(wordedPieces("... is not a folder"), (std::vector<std::string>{"is not a folder"}));
    EXPECT_EQ(wordedPieces("COM <n>: nothing connected"), (std::vector<std::string>{"nothing connected"}));
    EXPECT_EQ(wordedPieces("no such port named <port>"), (std::vector<std::string>{"no such port named"}));
    EXPECT_EQ(wordedPieces("<summary>. Remove this link?"), (std::vector<std::string>{"Remove this link?"}));
}

TEST(UserGuideMessages, EveryTextInTheGuidesTableIsOneTheToolShows) {
    const std::string section = messagesSection();
    ASSERT_FALSE(section.empty()) << "docs/user-guide.md has no \"## Messages\" section";
    const std::vector<ShownText> rows = guideTexts(section);
    ASSERT_FALSE(rows.empty()) << "no table rows read from the messages section";
    const std::vector<std::string> texts = programTexts();
    std::set<std::string> stale;
    for (const ShownText& row : rows)
        for (const std::string& piece : wordedPieces(row.text))
            if (!composedOf(piece, texts)) stale.insert("\"" + piece + "\"    (row: " + row.where + ")");
    std::string list;
    for (const std::string& s : stale) list += "\n  " + s;
    EXPECT_TRUE(stale.empty()) << stale.size()
                               << " texts in the messages table of docs/user-guide.md are not what the tool shows:"
                               << list;
}
