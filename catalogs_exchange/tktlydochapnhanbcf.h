#pragma once
#include <QDialog>

#include <optional>
#include <string>

class QPlainTextEdit;

// Asks for the reason for accepting a report whose rule check left warnings but no balance error. "&Chấp
// nhận" closes it only when a reason was typed (else the error box, and the dialog stays); "&Quay ra" or Esc
// gives up. The dialog saves nothing: its caller puts the reason into lyDoLoi.
class TLyDoChapNhanBCF : public QDialog {
    Q_OBJECT
public:
    TLyDoChapNhanBCF(int warningCount, const std::string& warningLines, QWidget* parent = nullptr);

    // The trimmed reason, once the dialog was accepted.
    std::string reason() const { return reason_; }

    // Shows the dialog modally; the reason, or nothing when the user gave up.
    static std::optional<std::string> ask(int warningCount, const std::string& warningLines,
                                          QWidget* parent = nullptr);

public slots:
    void accept() override;

private:
    QPlainTextEdit* mLyDo;
    QPlainTextEdit* mCanhBao;
    std::string reason_;
};
