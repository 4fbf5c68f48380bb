// nv820-sheet-pdf: the site sheet of a table file as a PDF, from the command
// line. A program of its own because laying out a PDF needs Qt, which the
// command-line tool nv820 does without; it runs on Qt's offscreen platform,
// so it needs no display.

#include "common/version.h"
#include "config/table_file.h"
#include "config/table_file_check.h"
#include "report/gui/site_sheet_printer.h"
#include "report/site_sheet.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace {

// The same codes as nv820's.
constexpr int kDone = 0;
// Exit code for every refusal: bad options, an unusable table, an existing target without --force,
// a missing folder, or a PDF that could not be written.
constexpr int kBadInput = 2;

// Prints the message after the program's name on standard error and gives kBadInput, so each
// failure path is a single return.
int refuse(const QString& message) {
    QTextStream(stderr) << "nv820-sheet-pdf: " << message << "\n";
    return kBadInput;
}

// The table as nv820 and the window's Open take it: whole files only.
std::optional<nv::UnitImage> loadTable(const QString& path, QString& problem) {
    // Built from the wide form of the name, so the path carries its characters as Qt holds them.
    const std::filesystem::path file = path.toStdWString();
    // A non-empty reason from tableFileProblem() means the file is not taken as a table; the
    // reason is passed on after the file's name.
    if (const std::string why = nv::tableFileProblem(file); !why.empty()) {
        problem = path + ": " + QString::fromStdString(why);
        return std::nullopt;
    }
    // The buffer has the whole table file's size; a shorter file leaves the stream failed, which
    // the check below reports as "cannot be read".
    std::vector<nv::Byte> bytes(nv::kTableFileSize);
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    nv::UnitImage image;
    // The image is first built to its startup state before any of the file's bytes go into it.
    image.buildStartupImage();
    // Only after a full read: the file's second block (bytes kBlockSize up to twice that) is
    // copied into configImage, before openTableBytes() takes the whole buffer.
    if (in) std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(nv::kBlockSize), nv::kBlockSize,
                        image.configImage.begin());
    // A short read and a refusal by openTableBytes() give the same message.
    if (!in || nv::openTableBytes(image, bytes) != nv::OpenResult::Opened) {
        problem = path + ": cannot be read";
        return std::nullopt;
    }
    // The keys are loaded from the database only once the table has opened.
    image.loadKeysFromDatabase();
    return image;
}

} // namespace

int main(int argc, char** argv) {
    // Qt's offscreen platform is chosen unless the caller set one, so the tool runs without a
    // display; it has to be set before QGuiApplication is created.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("nv820-sheet-pdf"));
    QGuiApplication::setApplicationVersion(QString::fromLatin1(nv::kVersion));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Write the site sheet of a table file (frequency, baud, configuration, the 19 keys) as a one-page PDF.\n"
        "nv820 sheet writes the same sheet as HTML.\n\n"
        "Exit codes: 0 done; 2 bad input (options, files), nothing written."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("table"), QStringLiteral("The table file (.tbl)"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("The PDF file to write"), QStringLiteral("FILE"));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Replace the file if it exists"));
    const QCommandLineOption paper(QStringLiteral("paper"),
                                   QStringLiteral("a4 or letter (default: the system's, A4 outside the US)"),
                                   QStringLiteral("SIZE"));
    parser.addOptions({output, force, paper});
    // Unknown options or a missing option value end here, with the parser's own message.
    if (!parser.parse(QCoreApplication::arguments())) return refuse(parser.errorText());
    // showHelp() and showVersion() print and end the process, so nothing after them runs.
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp(kDone);
    if (parser.isSet(QStringLiteral("version"))) parser.showVersion();

    // Exactly one table file is taken; none or several are refused.
    if (parser.positionalArguments().size() != 1) return refuse(QStringLiteral("give one table file (see --help)"));
    if (!parser.isSet(output)) return refuse(QStringLiteral("give the PDF file to write with -o FILE"));
    const QString table = parser.positionalArguments().front();
    const QString target = parser.value(output);
    // Without --paper the system's paper applies: Letter for US measures, A4 otherwise.
    QPageSize pageSize = nv::defaultSheetPageSize();
    if (parser.isSet(paper)) {
        // The size is matched in lower case, so "A4" and "Letter" are accepted; the error repeats
        // the value as the user typed it.
        const QString size = parser.value(paper).toLower();
        if (size == QStringLiteral("a4")) pageSize = QPageSize(QPageSize::A4);
        else if (size == QStringLiteral("letter")) pageSize = QPageSize(QPageSize::Letter);
        else return refuse(QStringLiteral("--paper %1: give a4 or letter").arg(parser.value(paper)));
    }
    // Every check on the target comes before the table is read, so a refusal leaves the disk as it
    // was.
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && !parser.isSet(force))
        return refuse(target + QStringLiteral(" exists; give --force to replace it, or another name"));
    // The target's folder must already exist; it is not created.
    if (!targetInfo.absoluteDir().exists())
        return refuse(target + QStringLiteral(": the folder does not exist"));

    QString problem;
    // On failure loadTable() has set problem to the file's name and the reason.
    const std::optional<nv::UnitImage> image = loadTable(table, problem);
    if (!image) return refuse(problem);
    const QFileInfo tableInfo(table);
    // The sheet is dated by the table file's last modification time, not by the time of the run.
    const nv::SiteSheet sheet = nv::buildSiteSheet(*image, tableInfo.fileName().toStdString(),
                                                   nv::sheetDate(tableInfo.lastModified().toSecsSinceEpoch()));
    // An empty string means the PDF was written; otherwise the error follows the target's name and
    // any older file is left as it was.
    if (const QString failed = nv::writeSiteSheetPdf(sheet, target, pageSize); !failed.isEmpty())
        return refuse(target + QStringLiteral(": ") + failed);
    // The confirmation goes to standard error like the refusals, so standard output stays empty.
    QTextStream(stderr) << "wrote the site sheet of " << table << " to " << target << "\n";
    return kDone;
}
