/*
 * Runs each step in its own try block; the first exception stops the loop, its message goes to
 * reportError and that step's index is returned, while an empty step list returns -1 without
 * reporting.
 */
#include "widgets/startup_sequence.h"

#include <exception>

namespace nv {

int runSequence(const std::vector<SequenceStep>& steps,
                const std::function<void(const std::string& message)>& reportError) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::string message;
        try {
            steps[i].run();
            continue;
        } catch (const std::exception& e) {
            message = e.what();
        } catch (...) {
            // A thrown value that is no std::exception carries no text, so an empty message is
            // reported.
            message.clear();
        }
        reportError(message);
        return static_cast<int>(i);
    }
    return -1;
}

} // namespace nv
