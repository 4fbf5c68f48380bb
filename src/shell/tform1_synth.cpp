// The frequency field and the register settings file, as the window uses them.

#include "shell/tform1.h"

#include "config/editing_rules.h"
#include "synth/frequency.h"
#include "synth/register_settings_file.h"

#include <QLineEdit>

namespace {

// Some platforms report the Delete key with the character DEL. It edits the
// text rather than typing into it, so the character filter lets it through.
bool isDeleteKey(QChar key) { return key == QChar(0x7F); }

} // namespace

void TForm1::frequencyKeyPress(QChar& key) {
    if (key == QChar(nv::kEnterKey)) {
        key = QChar();
        parkFocus();
        return;
    }
    if (isDeleteKey(key)) return;
    const char typed = key.unicode() < 0x80 ? static_cast<char>(key.unicode()) : '\0';
    if (typed != '\0' && nv::frequencyFieldAccepts(typed)) return;
    m_prompter.showBox(nv::kFrequencyDigitsMessage, nv::kWarningCaption, nv::BoxIcon::Stop, nv::BoxButtons::Ok);
    key = QChar();
}

void TForm1::frequencyExit() {
    const nv::FrequencyEntryResult result =
        nv::enterFrequency(m_registers, edtNewFreq->text().toStdString());
    switch (result.outcome) {
    case nv::FrequencyEntryOutcome::Empty:
    case nv::FrequencyEntryOutcome::Accepted:
        showFrequency();
        break;
    case nv::FrequencyEntryOutcome::NotANumber:
        // Only a pasted text gets here, past the key filter.
        m_prompter.showError(result.message);
        break;
    case nv::FrequencyEntryOutcome::OutsideBands:
    case nv::FrequencyEntryOutcome::OffChannelStep:
        m_prompter.showBox(result.message, nv::kAppTitle, nv::BoxIcon::Warning, nv::BoxButtons::Ok);
        refocus(edtNewFreq);
        break;
    }
}

void TForm1::showFrequency() { edtNewFreq->setText(QString::fromStdString(nv::frequencyText(m_registers))); }

void TForm1::loadRegisterSettings() {
    nv::loadRegisterSettings(m_registers, registerSettingsPath(), uiHooks());
}

void TForm1::unpackRegisters() {
    m_registers.unpack();
    // Words from the unit or a file bring their own prescaler select bit. The
    // System page's refresh sets the prescaler from it too; doing it here as
    // well keeps the frequency right whether or not that page is built.
    m_registers.setPrescalerFromRfP();
}

void TForm1::restoreFactoryRegisters() {
    m_registers.restoreFactoryRegisters();
    m_registers.setPrescalerFromRfP();
}

void TForm1::saveRegisterSettings() { nv::saveRegisterSettings(m_registers, registerSettingsPath()); }

std::string TForm1::registerSettingsPath() const { return nv::registerSettingsPath(m_startFolder); }
