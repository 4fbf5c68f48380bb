// The frequency field and the register settings file, as the window uses them.

#include "shell/tform1.h"

#include "synth/frequency.h"
#include "synth/register_settings_file.h"

#include <QLineEdit>

void TForm1::edtNewFreqExit(QObject* /*Sender*/) {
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

void TForm1::packRegisters() { m_registers.pack(); }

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

std::string TForm1::registerSettingsPath() const { return nv::registerSettingsPath(StartFolder); }
