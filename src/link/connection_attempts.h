#pragma once
// The Connection dialog's series of handshake attempts, apart from its timer
// and widgets: the dialog calls these on show, on each timer tick and on
// close, and starts or stops its timer as they say.

#include "link/connection.h"

#include <optional>
#include <string>

namespace nv {

inline constexpr int kAttemptIntervalMs = 50;
// Failed attempts before the series gives up: a series makes at most 31.
inline constexpr int kAttemptsBeforeGivingUp = 30;
inline constexpr int kAttemptsInSeries = kAttemptsBeforeGivingUp + 1;

// "Attempt 5 of 31": the dialog's sign that it is still trying.
std::string attemptText(int attempt);

namespace msg {
inline constexpr const char* kConnectionSuccess = "Connection Success !";
inline constexpr const char* kInitiationFail = "Initiation Fail !";
inline constexpr const char* kConnectionFail = "Connection Fail !";
} // namespace msg

enum class AttemptResult {
    TryAgain,  // restart the timer: the next attempt follows one interval later
    Finished,  // close the dialog
};

class ConnectionAttempts {
public:
    explicit ConnectionAttempts(Connection& connection) : m_connection(connection) {}

    // Failed handshakes so far. It lives as long as the window, so a series
    // cancelled part-way is continued by the next showing of the dialog.
    int AttemptCounter = 0;

    // The attempt the next tick makes, 1 to 31, for the dialog to show.
    int nextAttempt() const { return AttemptCounter + 1; }

    // Opens the port (a failure is told and the attempts then fail at once)
    // and clears what it holds. The dialog starts its timer in any case.
    void onShow();
    // One handshake; after a success, the identification that decides whether
    // Read may be used. Never raises.
    AttemptResult onTick();
    // However the dialog closes, the port is left closed.
    void onClose();

    // What the identification of the last showing came to; empty when the
    // unit never answered the handshake (or the dialog was cancelled first).
    const std::optional<DeviceResult>& identification() const { return m_identification; }

private:
    AttemptResult attempt();
    AttemptResult failedAttempt();

    Connection& m_connection;
    std::optional<DeviceResult> m_identification;
};

} // namespace nv
