#pragma once
#include <QDialog>

class QLabel;

// The wait form behind TWait: a borderless box in the middle of the screen with an activity indicator and
// a navy text. It cannot be closed by the user; TWait closes it when the work has ended.
class TFrmWzWait1 : public QDialog {
    Q_OBJECT
public:
    explicit TFrmWzWait1(QWidget* parent = nullptr);

    // Shows text at once.
    void SetContent(const QString& text);
    // Widens the form when text does not fit beside the indicator (the form is never narrower than 340).
    void FitWidthTo(const QString& text);
    QString content() const;

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void centreOnScreen();

    QLabel* content_;
};
