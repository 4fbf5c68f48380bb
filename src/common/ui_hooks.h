#pragma once
// How the core reaches the person at the screen. The device link, the register
// settings file and every other long or talkative operation report through this
// interface only, so the desktop window, a command-line front end and the tests
// can each supply their own (the tests record every text in order and answer
// boxes from a script).

#include <string>

namespace nv {

enum class BoxIcon { None, Warning, Stop, Exclamation, Information, Question };
enum class BoxButtons { Ok, OkCancel, RetryCancel, YesNo };
enum class BoxResult { Ok, Cancel, Retry, Yes, No };

// The caption of every plain message.
inline constexpr const char* kAppTitle = "NV820 Zeda";

// Boxes are the one thing every front end shows: the core's operations ask
// through UiHooks, the window's commands through Prompter, and both are this.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    // A box with its own caption, icon and buttons; returns the button pressed.
    virtual BoxResult showBox(const std::string& text, const std::string& caption,
                              BoxIcon icon, BoxButtons buttons) = 0;

    // A plain message: the application title as caption, an OK button.
    void showMessage(const std::string& text) {
        showBox(text, kAppTitle, BoxIcon::None, BoxButtons::Ok);
    }
    // What an error escaping a handler or a start-up step looks like.
    void showError(const std::string& text) {
        showBox(text, kAppTitle, BoxIcon::Stop, BoxButtons::Ok);
    }
};

class UiHooks : public MessageBoxes {
public:

    // Second status-bar panel; texts begin with a space (" Ready").
    virtual void setStatusText(const std::string& text) = 0;
    virtual void setProgressMax(int maximum) = 0;
    virtual void setProgressPosition(int position) = 0;
    virtual void advanceProgress(int by) = 0;

    // Lets the window handle its pending events during a wait.
    virtual void processEvents() = 0;
    // Sleeps without handling events.
    virtual void sleepMs(int milliseconds) = 0;
};

} // namespace nv
