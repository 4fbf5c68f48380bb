// S29 Mode's Open: an image file into the image that Write then programs.
// The reading and checking of the file is link/image_programming; this file
// adds the dialog, the file name label and the messages.

#include "shell/tform1.h"

#include "shell/chosen_file.h"

#include <QDir>
#include <QLabel>

#include <filesystem>

namespace {

using nv::kFileErrorCaption;
using nv::kFileErrorMessage;
using nv::pathOf;
// The dialog is shared with the table file's Open, which narrows it to table
// files; an image file would not be offered under that. After the S29 type,
// the usual names of S-record files, which the loader reads alike.
const char* const kImageFilter =
    "S29 File[*.s29]|*.s29;*.S29|S-record File[*.srec *.s28 *.s37 *.mot]|*.srec;*.s28;*.s37;*.mot;*.SREC;*.S28;*.S37;*.MOT|"
    "All File[*.*]|*.*";

} // namespace

void TForm1::Open2Click() { LoadImageFile(); }

void TForm1::LoadImageFile() {
    // Write refuses to run while the label is empty, so a cancelled or failed
    // load never lets an older image go out under no name.
    lblFilename->setText(QString());

    OpenDialog1.initialFolder = dialogFolder(nv::FileFolder::ImageFile);
    OpenDialog1.filter = kImageFilter;
    OpenDialog1.mustExist = true;
    const std::optional<std::string> chosen = m_prompter.openFile(OpenDialog1);
    if (!chosen) return;
    rememberFolderOf(nv::FileFolder::ImageFile, *chosen);

    const nv::ImageFileResult result = nv::loadImageFile(pathOf(*chosen), m_s29Image);
    if (result.status == nv::ImageFileStatus::FileError) {
        m_prompter.showBox(kFileErrorMessage, kFileErrorCaption, nv::BoxIcon::None, nv::BoxButtons::OkCancel);
        return;
    }
    if (result.status == nv::ImageFileStatus::NoData) {
        m_prompter.showBox(nv::kImageWithoutData, nv::kAppTitle, nv::BoxIcon::Warning, nv::BoxButtons::Ok);
        return;
    }
    // As the platform writes paths: C:\Users\... on Windows, where Qt's
    // dialogs hand back forward slashes.
    lblFilename->setText(QDir::toNativeSeparators(QString::fromStdString(*chosen)));
    if (result.skippedRecords > 0)
        m_prompter.showBox(nv::skippedRecordsText(result.skippedRecords), nv::kAppTitle, nv::BoxIcon::Warning,
                           nv::BoxButtons::Ok);
}
