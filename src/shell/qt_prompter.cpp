/*
 * Turns the program's box and file-dialog requests into Qt message boxes and file dialogs. Enums
 * map to Qt's icons and buttons, and the pressed button maps back to a result. Both file dialogs
 * share one set-up and one way of reading the choice. Each dialog is built on the stack, shown
 * modally with exec, and gone once the call returns.
 */
#include "shell/qt_prompter.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStringList>

namespace nv {

namespace {

QMessageBox::Icon qtIcon(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Warning:
    // Both kinds of warning share Qt's single warning icon.
    case BoxIcon::Exclamation: return QMessageBox::Warning;
    case BoxIcon::Stop: return QMessageBox::Critical;
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::None: break;
    }
    // None, and any value outside the listed ones, gives no icon.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons qtButtons(BoxButtons buttons) {
    switch (buttons) {
    case BoxButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case BoxButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case BoxButtons::YesNo:
    // Both give the same two buttons; showBox makes No the default for the second.
    case BoxButtons::YesNoDefaultNo: return QMessageBox::Yes | QMessageBox::No;
    case BoxButtons::SaveDiscardCancel: return QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    case BoxButtons::Ok: break;
    }
    return QMessageBox::Ok;
}

BoxResult resultOf(int button) {
    switch (button) {
    case QMessageBox::Cancel: return BoxResult::Cancel;
    case QMessageBox::Retry: return BoxResult::Retry;
    case QMessageBox::Yes: return BoxResult::Yes;
    case QMessageBox::No: return BoxResult::No;
    case QMessageBox::Save: return BoxResult::Save;
    case QMessageBox::Discard: return BoxResult::Discard;
    // Ok, and any button not listed above, comes back as Ok.
    default: return BoxResult::Ok;
    }
}

// A box is as wide as its text; a short text ("Read Sucess!") under a longer
// caption would have the window manager cut the caption to "...". The title
// bar's buttons and margins take about 150 pixels besides the caption.
void keepCaptionWhole(QMessageBox& box) {
    // A box whose layout is not a grid is left as Qt builds it.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) + 150;
    // The spacer takes a new row below everything and spans all columns, so it widens the box
    // without moving the text. For example, a caption 60 pixels wide asks for a box at least 210
    // wide.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// Shared set-up of both file dialogs.
void prepare(QFileDialog& dialog, const FileDialogRequest& request) {
    dialog.setWindowTitle(QString::fromStdString(request.caption));
    // An empty folder leaves Qt's own starting directory.
    if (!request.initialFolder.empty()) dialog.setDirectory(QString::fromStdString(request.initialFolder));
    dialog.setNameFilter(qtFileFilter(request.filter));
    // The names already show their patterns ("Table File[*.tbl]"): Qt's own
    // copy after them would show each pattern twice.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    // Qt adds this when the typed name has no extension, so "setup" is saved as "setup.tbl".
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
}

std::optional<std::string> chosen(QFileDialog& dialog) {
    // Rejection and an empty selection both give nothing; otherwise only the first selected file
    // counts.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

} // namespace

QString qtFileFilter(const std::string& filter) {
    QStringList entries;
    for (const auto& f : parseFileFilter(filter)) {
        QString patterns = QString::fromStdString(f.patterns);
        // Qt separates the patterns of one filter by spaces, so "*.tbl;*.txt" becomes "*.tbl
        // *.txt".
        patterns.replace(QChar(';'), QChar(' '));
        // A description such as "Table File[*.tbl]" with the patterns "*.tbl" becomes "Table
        // File[*.tbl] (*.tbl)".
        const QString description = QString::fromStdString(f.description);
        // "Table files (*.tbl)" names its patterns already; Qt reads them from there.
        if (description.endsWith(QStringLiteral("(%1)").arg(patterns))) entries << description;
        else entries << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    // Qt separates whole filters by double semicolons.
    return entries.join(QStringLiteral(";;"));
}

BoxResult QtPrompter::showBox(const std::string& text, const std::string& caption, BoxIcon icon,
                              BoxButtons buttons) {
    QMessageBox box(qtIcon(icon), QString::fromStdString(caption), QString::fromStdString(text),
                    qtButtons(buttons), m_parent);
    // This is the only set that moves the default off Yes, so a careless Enter answers No.
    if (buttons == BoxButtons::YesNoDefaultNo) box.setDefaultButton(QMessageBox::No);
    keepCaptionWhole(box);
    // Enter saves and Escape cancels, as in every editor.
    if (buttons == BoxButtons::SaveDiscardCancel) {
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
    }
    // exec returns the pressed standard button's value, which resultOf maps back to a result.
    return resultOf(box.exec());
}

std::optional<std::string> QtPrompter::openFile(const FileDialogRequest& request) {
    QFileDialog dialog(m_parent);
    prepare(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // With mustExist only an existing file can be accepted; otherwise any name may be typed.
    dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    return chosen(dialog);
}

std::optional<std::string> QtPrompter::saveFile(const FileDialogRequest& request) {
    QFileDialog dialog(m_parent);
    prepare(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The option is the inverse of the request's flag: when confirmation is asked for, Qt asks
    // before replacing an existing file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    return chosen(dialog);
}

} // namespace nv
