// Table files: Open, Save and Restore all factory settings. The file work
// itself is config/table_file; this file adds the dialogs, the messages and
// the refresh of the window.

#include "shell/tform1.h"

#include "shell/chosen_file.h"
#include "shell/config_page.h"
#include "shell/key_pages.h"
#include "synth/gui/system_page_editor.h"

#include "config/editing_rules.h"
#include "config/table_file.h"

#include <QLabel>

#include <filesystem>

namespace {

const char* const kSaveErrorMessage = "Save Error!";
using nv::kFileErrorCaption;
using nv::pathOf;
const char* const kRestoreQuestion =
    "It will restore all the settings to the factory-default settings and your setting will be lost.";
const char* const kRestoreCaption = "NV615N Zeda";

const char* const kSaveFilter = "Table File[*.tbl]|*.tbl|Txt File[*.txt]|*.txt";
const char* const kOpenDamagedQuestion = "Open it anyway?";
const char* const kOpenFilter = "Table files (*.tbl)|*.tbl";

} // namespace

void TForm1::Save1Click() { saveTableFile(); }

bool TForm1::saveTableFile() {
    // Held back during a transfer: a Write in progress sums and sends the
    // blocks Save would reassemble. Asked for from the question before edits
    // are lost, it checks for itself.
    if (deviceBusy()) return false;
    parkFocus();  // the field being edited stores its value first

    SaveDialog1.initialFolder = dialogFolder(nv::FileFolder::TableSave);
    SaveDialog1.filter = kSaveFilter;
    SaveDialog1.defaultExtension = "tbl";
    SaveDialog1.confirmOverwrite = true;
    const std::optional<std::string> chosen = m_prompter.saveFile(SaveDialog1);
    if (!chosen) return false;
    rememberFolderOf(nv::FileFolder::TableSave, *chosen);
    // The dialog offers the name chosen last, in the start folder again.
    const std::u8string name = pathOf(*chosen).filename().u8string();
    SaveDialog1.fileName.assign(name.begin(), name.end());
    return writeTableFile(*chosen);
}

bool TForm1::saveNamedTableFile() {
    // "Save the changes to site1.tbl?" answered Save means that file; a dialog
    // offering the name used last could overwrite another with these edits.
    if (m_unsaved.path().empty()) return saveTableFile();
    if (deviceBusy()) return false;
    parkFocus();
    return writeTableFile(m_unsaved.path());
}

bool TForm1::writeTableFile(const std::string& path) {
    if (nv::saveTableFile(m_image, pathOf(path)) != nv::SaveResult::Saved) {
        m_prompter.showBox(kSaveErrorMessage, nv::kAppTitle, nv::BoxIcon::Exclamation, nv::BoxButtons::Ok);
        return false;
    }
    m_unsaved.saved(path, nv::editableContent(m_image));
    updateUnsavedMark();
    return true;
}

void TForm1::Open1Click() {
    // Held back during a transfer: replacing the image under a Write would
    // send, verify and sum blocks that no longer belong together; the unit
    // could end up holding a model record whose sum does not match its
    // configuration after "Transmit Success!".
    if (!mayDiscardEdits()) return;
    // The label names the image file that S29 Mode's Write programs. A table
    // file's name must never stand there: Write would erase the unit's image
    // area and program whatever image it holds (none, or an older one) under
    // that name. So the label is only emptied here, and Write asks for an
    // image file first.
    lblFilename->setText(QString());

    OpenDialog1.initialFolder = dialogFolder(nv::FileFolder::TableOpen);
    OpenDialog1.filter = kOpenFilter;
    OpenDialog1.fileName.clear();
    OpenDialog1.mustExist = true;
    std::optional<std::string> opened;
    if (const std::optional<std::string> chosen = m_prompter.openFile(OpenDialog1)) {
        rememberFolderOf(nv::FileFolder::TableOpen, *chosen);
        if (!mayOpenDamagedTable(pathOf(*chosen))) {
            // Declined: the image stays as it was.
        } else if (nv::openTableFile(m_image, pathOf(*chosen)) == nv::OpenResult::Opened)
            opened = chosen;
        else
            m_prompter.showBox(nv::fileErrorText(pathOf(*chosen)), kFileErrorCaption, nv::BoxIcon::None,
                               nv::BoxButtons::OkCancel);
    }
    // Whatever happened, the window shows the image again, and key edits not
    // yet stored in the database give way to the records it holds.
    m_image.loadKeysFromDatabase();
    refreshWindowFromImage();
    if (opened) m_unsaved.opened(*opened, nv::editableContent(m_image));
}

bool TForm1::mayOpenDamagedTable(const std::filesystem::path& path) {
    // The command-line tool refuses a table whose model record does not match
    // its configuration; the window loads any table-sized file, so it says
    // why first and loads it only when the user goes on.
    const std::string damage = nv::tableFileDamage(path);
    if (damage.empty()) return true;
    const std::u8string name = path.filename().u8string();
    return m_prompter.showBox(std::string(name.begin(), name.end()) + ": " + damage + ".\n\n" + kOpenDamagedQuestion,
                              nv::kAppTitle, nv::BoxIcon::Warning, nv::BoxButtons::YesNoDefaultNo) ==
           nv::BoxResult::Yes;
}

void TForm1::Restoreallfactorysettings1Click() {
    // Held back during a transfer, as Open.
    if (!mayDiscardEdits()) return;
    if (m_prompter.showBox(kRestoreQuestion, kRestoreCaption, nv::BoxIcon::Exclamation, nv::BoxButtons::YesNo) !=
        nv::BoxResult::Yes)
        return;
    nv::restoreFactoryDatabase(m_image);
    restoreFactoryRegisters();
    // The synthesizer fields already hold their factory values, so they are not
    // unpacked again.
    m_systemPage->fillBitGrid();
    m_systemPage->refresh();
    m_keyPages->refresh();
    showFrequency();
    m_configPage->refresh();
}
