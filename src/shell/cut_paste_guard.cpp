#include "shell/cut_paste_guard.h"

#include <QLineEdit>

#include <memory>

namespace nv {

void refuseCutInsertions(QLineEdit& edit, std::function<void()> refused) {
    struct State {
        QString accepted;  // the text before the insertion being made
        bool cut = false;  // that insertion stored only part of its text
    };
    auto state = std::make_shared<State>();
    state->accepted = edit.text();
    // Qt says that characters were left out while the insertion is still
    // being made, with what fitted already in the text; a key typed into a
    // full field is left out whole and changes nothing, as specified.
    QObject::connect(&edit, &QLineEdit::inputRejected, &edit, [&edit, state] {
        if (edit.text() != state->accepted) state->cut = true;
    });
    // The text as it is, not as signalled: Qt signals the edit after
    // textEdited, whose handler may have put the text back meanwhile.
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, [&edit, state] {
        if (!state->cut) state->accepted = edit.text();
    });
    QObject::connect(&edit, &QLineEdit::textEdited, &edit, [&edit, state, refused] {
        if (!state->cut) return;
        state->cut = false;
        edit.setText(state->accepted);
        if (refused) refused();
    });
}

} // namespace nv
