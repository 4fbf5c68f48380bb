#pragma once
// A line edit with a maximum length keeps the part of a pasted or dropped
// text that fits and drops the rest without a word: "1234567890123" pasted
// into a capcode field becomes 1234567. Such an insertion is undone whole
// instead, and the caller says why, as it does for the typed equivalent.

#include <functional>

class QLineEdit;

namespace nv {

void refuseCutInsertions(QLineEdit& edit, std::function<void()> refused);

} // namespace nv
