/*
 * Builds the modal dialog that shows the rule check's warnings read-only and takes the typed
 * reason for accepting them. ask() runs it on the stack, accept() lets TktReasonStep judge the
 * text and closes only for a usable reason, and ask() copies that reason out before the dialog is
 * destroyed. The text boxes and buttons are children of the dialog, which deletes them.
 */
#include "tktlydochapnhanbcf.h"

#include "msgbox.h"
#include "tktreasonstep.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPlainTextEdit* memo(const char* name, QWidget* parent) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return edit;
}

QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter could then
    // press one of them.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TLyDoChapNhanBCF::TLyDoChapNhanBCF(int warningCount, const std::string& warningLines, QWidget* parent)
    : QDialog(parent), mLyDo(memo("mLyDo", this)), mCanhBao(memo("mCanhBao", this)) {
    setObjectName("LyDoChapNhanBCF");
    setWindowTitle(QStringLiteral("Nhập lý do chấp nhận báo cáo"));
    mCanhBao->setReadOnly(true);
    QString warnings = QString::fromStdString(TktReasonStep::warningsText(warningCount, warningLines));
    mCanhBao->setPlainText(warnings.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    auto* ok = button(QStringLiteral("&Chấp nhận"), "btChapNhan", this);
    auto* quit = button(QStringLiteral("&Quay ra"), "btQuayRa", this);
    connect(ok, &QPushButton::clicked, this, &TLyDoChapNhanBCF::accept);
    connect(quit, &QPushButton::clicked, this, &TLyDoChapNhanBCF::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Lý do chấp nhận báo cáo:"), this));
    layout->addWidget(mLyDo, 1);
    // Stretch 1 to 2: the warnings box gets about twice the height of the reason box.
    layout->addWidget(mCanhBao, 2);
    layout->addLayout(buttons);
    resize(720, 480);
    mLyDo->setFocus();
}

void TLyDoChapNhanBCF::accept() {
    std::optional<std::string> typed = TktReasonStep::reason(mLyDo->toPlainText().toStdString());
    if (!typed) {
        // Returning without QDialog::accept() keeps exec() running, so the user can go on typing.
        MsgBox(MsgDefault::Ok, QString::fromUtf8(TktReasonStep::kBlankReasonMessage), MsgType::Error,
               MsgButtons::Ok);
        mLyDo->setFocus();
        return;
    }
    // Stored first, since QDialog::accept() ends exec() and ask() then reads reason().
    reason_ = *typed;
    QDialog::accept();
}

std::optional<std::string> TLyDoChapNhanBCF::ask(int warningCount, const std::string& warningLines,
                                                 QWidget* parent) {
    TLyDoChapNhanBCF dialog(warningCount, warningLines, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.reason();
}
