#pragma once
#include <QLineEdit>

class QAction;

// A text box with a button at its right end (the program's folder and file boxes). The text starts as the
// user's home folder; a typed text stays exactly as typed: nothing checks that it exists.
class TWzButtonEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TWzButtonEdit(QWidget* parent = nullptr);
    QAction* Button() const { return button_; }

protected:
    // What the button does; the text changes only when the user chose something.
    virtual void ButtonClick() = 0;

private:
    QAction* button_;
};
