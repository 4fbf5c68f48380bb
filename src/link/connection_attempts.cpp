#include "link/connection_attempts.h"

namespace nv {

std::string attemptText(int attempt) {
    return "Attempt " + std::to_string(attempt) + " of " + std::to_string(kAttemptsInSeries);
}

// A transfer running on the port is not to be opened, handshaken or closed
// under: the attempts leave it alone and the series ends at once.
void ConnectionAttempts::onShow() {
    if (m_connection.busy()) return;
    m_identification.reset();
    if (!m_connection.openPort()) return;
    try {
        m_connection.port().Purge();
    } catch (const ECommError& e) {
        m_connection.abandonAfterPortError(e);
    }
}

AttemptResult ConnectionAttempts::onTick() {
    if (m_connection.busy()) return AttemptResult::Finished;
    try {
        return attempt();
    } catch (const ECommError& e) {
        // The port failed under the handshake: more attempts on it cannot succeed.
        m_connection.abandonAfterPortError(e);
        AttemptCounter = 0;
        return AttemptResult::Finished;
    }
}

AttemptResult ConnectionAttempts::attempt() {
    if (!m_connection.Handshake()) return failedAttempt();
    const bool identified = m_connection.Identify();
    m_identification = m_connection.lastResult();
    AttemptCounter = 0;
    if (m_connection.programEnding()) return AttemptResult::Finished;
    DeviceWindow& window = m_connection.window();
    window.setWriteEnabled(true);
    window.setReadEnabled(identified);
    m_connection.hooks().showMessage(identified ? msg::kConnectionSuccess : msg::kInitiationFail);
    return AttemptResult::Finished;
}

AttemptResult ConnectionAttempts::failedAttempt() {
    if (AttemptCounter++ < kAttemptsBeforeGivingUp) return AttemptResult::TryAgain;
    AttemptCounter = 0;
    m_connection.closePort();
    m_connection.hooks().showMessage(msg::kConnectionFail);
    return AttemptResult::Finished;
}

void ConnectionAttempts::onClose() {
    if (!m_connection.busy()) m_connection.closePort();
}

} // namespace nv
