/*
 * Tracks whether the settings differ from the last started, read or saved state. editableContent
 * flattens the key table, the database image and the working configuration into one byte buffer,
 * and UnsavedEdits keeps such a buffer as its baseline. update compares a fresh buffer with it,
 * and name, statusText and question build their texts from the saved file's name. mayDiscardEdits
 * asks before edits would be lost.
 */
#include "shell/unsaved_edits.h"

#include "config/config_block.h"

#include <cstring>
#include <filesystem>

namespace nv {

EditableContent editableContent(const UnitImage& image) {
    EditableContent content(sizeof image.keyTable + image.databaseImage.size() + image.workingConfig.size());
    std::uint8_t* at = content.data();
    std::memcpy(at, image.keyTable.data(), sizeof image.keyTable);
    at += sizeof image.keyTable;
    std::memcpy(at, image.databaseImage.data(), image.databaseImage.size());
    at += image.databaseImage.size();
    std::memcpy(at, image.workingConfig.data(), image.workingConfig.size());
    // The firmware version is the unit's, copied in by Link: no edit of the
    // user's, so a Link alone leaves nothing to ask about.
    at[cfg::kFirmwareMajor] = 0;
    at[cfg::kFirmwareMinor] = 0;
    return content;
}

void UnsavedEdits::started(EditableContent content) {
    m_baseline = std::move(content);
    m_name.clear();
    m_path.clear();
    m_modified = false;
}

void UnsavedEdits::saved(const std::string& path, EditableContent content) {
    // The dialogs give UTF-8 paths; the name is shown as it was chosen.
    const std::u8string name = std::filesystem::path(std::u8string(path.begin(), path.end())).filename().u8string();
    m_name.assign(name.begin(), name.end());
    m_path = path;
    m_baseline = std::move(content);
    m_modified = false;
}

void UnsavedEdits::read(EditableContent content) {
    m_baseline = std::move(content);
    m_name.clear();
    m_path.clear();
    m_modified = false;
}

// The return value says whether the modified state flipped, not whether the content differs, so an
// unchanged state returns false.
bool UnsavedEdits::update(const EditableContent& now) {
    const bool modified = now != m_baseline;
    const bool changed = modified != m_modified;
    m_modified = modified;
    return changed;
}

std::string UnsavedEdits::name() const { return m_name.empty() ? std::string(kUntitledName) : m_name; }

std::string UnsavedEdits::statusText() const { return " " + name() + (m_modified ? kModifiedMark : ""); }

std::string UnsavedEdits::question() const { return "Save the changes to " + name() + "?"; }

// Save passes on save()'s result, so a failed or cancelled save keeps the edits. Discard goes on,
// and Cancel or any other answer stops the caller.
bool mayDiscardEdits(const UnsavedEdits& edits, Prompter& prompter, const std::function<bool()>& save) {
    if (!edits.modified()) return true;
    switch (prompter.showBox(edits.question(), kAppTitle, BoxIcon::Question, BoxButtons::SaveDiscardCancel)) {
    case BoxResult::Save: return save();
    case BoxResult::Discard: return true;
    default: return false;
    }
}

} // namespace nv
