#pragma once
// Runs the steps of a start-up or closing sequence in order. An error that
// escapes a step is reported and ends the sequence at that step; what the
// earlier steps did stays done, so the window still comes up with it.

#include <functional>
#include <string>
#include <vector>

namespace nv {

struct SequenceStep {
    const char* name;
    std::function<void()> run;
};

// Returns the index of the step that failed, or -1 when every step ran. An
// error without a message is reported with an empty text.
int runSequence(const std::vector<SequenceStep>& steps,
                const std::function<void(const std::string& message)>& reportError);

} // namespace nv
