#pragma once
// The About box: the program's picture, its product name and its version.
// Start-up fills in the name and the version text.

#include <QDialog>

class QFrame;
class QLabel;
class QPixmap;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QPushButton* OKButton = nullptr;
};

namespace nv {
// The program's picture: the unit, its antenna sending, and a pager receiving.
QPixmap programPicture();
} // namespace nv
