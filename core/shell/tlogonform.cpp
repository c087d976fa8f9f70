/*
 * Builds the logon dialog and carries a logon from the typed fields to the data module. Showing
 * the form loads the recent units and users from files in the program's folder. Accepting checks
 * the fields, calls Logon with trimmed values and, only on success, clears the password, saves
 * both lists and closes the form. Passwords are not written to those lists.
 */
#include "tlogonform.h"

#include "dailylog.h"
#include "msgbox.h"
#include "tthdmdf.h"
#include "wztext.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QValidator>

namespace {

constexpr int kClientWidth = 457;
constexpr int kClientHeight = 212;
constexpr int kBannerHeight = 60;

// Codes and names are kept in upper case: the database compares them exactly.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the text in place and accepts whatever is typed; it converts input but never blocks
    // it.
    State validate(QString& input, int&) const override {
        input = UpperText(input);
        return Acceptable;
    }
};

QComboBox* recentEditor(const QString& name, QWidget* parent) {
    auto* editor = new QComboBox(parent);
    editor->setObjectName(name);
    editor->setEditable(true);
    // Pressing Enter must not add the typed text to the list; entries come only from the file and
    // from putFirst.
    editor->setInsertPolicy(QComboBox::NoInsert);
    editor->setValidator(new UpperCaseValidator(editor));
    return editor;
}

QLabel* fieldLabel(const QString& name, const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

// A file that cannot be opened, as on the first start, leaves the editor as it is.
void readRecentList(QComboBox* editor, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    QStringList entries;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Blank lines and exact repeats are dropped; the first occurrence keeps its place.
        if (!TrimText(line).isEmpty() && !entries.contains(line))
            entries << line;
    }
    // Clearing and refilling an editable combo box changes its edit text, and the first item added
    // would appear as if typed. Restoring the text keeps the user's input, or an empty field.
    const QString typed = editor->currentText();
    editor->clear();
    editor->addItems(entries);
    editor->setEditText(typed);
}

// The text just used heads the list.
void putFirst(QComboBox* editor, const QString& text) {
    const QString typed = editor->currentText();
    // An older occurrence is removed first, so the text moves up and is not doubled: using B in
    // the list A, B, C gives B, A, C.
    if (int at = editor->findText(text, Qt::MatchExactly); at >= 0)
        editor->removeItem(at);
    editor->insertItem(0, text);
    editor->setEditText(typed);
}

void writeRecentList(const QComboBox* editor, const QString& path) {
    // QSaveFile replaces the old list only on commit, so a failed write leaves the previous file
    // intact.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QTextStream out(&file);
        for (int i = 0; i < editor->count(); ++i)
            out << editor->itemText(i) << '\n';
        // The stream buffers its output; without the flush, commit could finish the file before
        // the last lines reach it.
        out.flush();
        if (file.commit())
            return;
    }
    // Losing the recent list is only logged, because it must not stop a logon that has already
    // succeeded.
    WriteLog("Không ghi được " + path.toStdString());
}

} // namespace

TLogonForm::TLogonForm() : TLogonForm(THDMDF()) {}

TLogonForm::TLogonForm(TTHDMDF& dataModule, QWidget* parent) : TBaseForm(parent), dataModule_(dataModule) {
    setObjectName(QStringLiteral("LogonForm"));
    setWindowTitle(QStringLiteral("Đang nhập hệ thống"));
    // CustomizeWindowHint with only the title hint leaves out the close button of the title bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kClientWidth, kClientHeight);
    btHuyBo->setText(QStringLiteral("&Hủy bỏ"));

    QWidget* area = ClientArea();
    Image1 = new QLabel(QStringLiteral("TỔNG HỢP BÁO CÁO TÀI CHÍNH VÀ BÁO CÁO QUYẾT TOÁN"), area);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, kClientWidth, kBannerHeight);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setStyleSheet(
        QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0b3d91, "
                       "stop:1 #3a7bd5); color: white; font-weight: bold;"));

    lbl1 = fieldLabel(QStringLiteral("lbl1"), QStringLiteral("Mã đơn vị "), area);
    txtMA_DV2 = recentEditor(QStringLiteral("txtMA_DV2"), area);
    Label1 = fieldLabel(QStringLiteral("Label1"), QStringLiteral("Tên người sử dụng"), area);
    txtTen = recentEditor(QStringLiteral("txtTen"), area);
    Label2 = fieldLabel(QStringLiteral("Label2"), QStringLiteral("Mật khẩu"), area);
    txtMatKhau = new QLineEdit(area);
    txtMatKhau->setObjectName(QStringLiteral("txtMatKhau"));
    txtMatKhau->setEchoMode(QLineEdit::Password);
    btHienMatKhau = new QToolButton(area);
    btHienMatKhau->setObjectName(QStringLiteral("btHienMatKhau"));
    btHienMatKhau->setText(QStringLiteral("Hiện"));
    btHienMatKhau->setToolTip(QStringLiteral("Hiện mật khẩu"));
    btHienMatKhau->setCheckable(true);
    // Without focus of its own, the button lets the cursor stay in the password field while the
    // text is shown or hidden.
    btHienMatKhau->setFocusPolicy(Qt::NoFocus);
    connect(btHienMatKhau, &QToolButton::toggled, this, [this](bool shown) {
        txtMatKhau->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        btHienMatKhau->setText(shown ? QStringLiteral("Ẩn") : QStringLiteral("Hiện"));
    });

    constexpr int labelLeft = 24, editLeft = 160, editWidth = 270, rowHeight = 24, rowStep = 30;
    // The rows start at 68, 98 and 128: banner height 60 plus 8, then steps of 30.
    int top = kBannerHeight + 8;
    for (auto [label, editor] :
         {std::pair<QLabel*, QWidget*>{lbl1, txtMA_DV2}, {Label1, txtTen}, {Label2, txtMatKhau}}) {
        label->setGeometry(labelLeft, top, editLeft - labelLeft - 8, rowHeight);
        editor->setGeometry(editLeft, top, editWidth, rowHeight);
        top += rowStep;
    }
    // The button is cut out of the password row. The field spans x 160 to 429; shortened by 44 it
    // ends at 385, and the button takes 389 to 429, in line with the editors above.
    const QRect password = txtMatKhau->geometry();
    txtMatKhau->setGeometry(password.adjusted(0, 0, -44, 0));
    btHienMatKhau->setGeometry(password.right() - 40, password.top(), 41, rowHeight);

    setTabOrder(txtMA_DV2, txtTen);
    setTabOrder(txtTen, txtMatKhau);
    setTabOrder(txtMatKhau, btChapNhan);
    setTabOrder(btChapNhan, btHuyBo);
}

// Reports only the first missing field, in the order in which they stand on the form, so the
// caller has one message to show and one widget to focus.
std::optional<TLogonForm::MissingField> TLogonForm::CheckFields(const QString& unit, const QString& user,
                                                                const QString& password) {
    if (unit.isEmpty())
        return MissingField{Field::Unit, QStringLiteral("Chưa nhập mã đơn vị sử dụng ngân sách")};
    if (user.isEmpty())
        return MissingField{Field::User, QStringLiteral("Chưa chọn tên người sử dụng")};
    // Logon receives the password trimmed, so one made of blanks alone would arrive empty.
    if (TrimText(password).isEmpty())
        return MissingField{Field::Password, QStringLiteral("Chưa nhập mật khẩu")};
    return std::nullopt;
}

QWidget* TLogonForm::widgetOf(Field field) const {
    switch (field) {
    case Field::Unit:
        return txtMA_DV2;
    case Field::User:
        return txtTen;
    case Field::Password:
        break;
    }
    return txtMatKhau;
}

void TLogonForm::FormShow() {
    TBaseForm::FormShow();
    // Runs on each show, so a form shown again picks up lists changed in the meantime.
    loadRecentLists();
    // After the form is fully shown, so that nothing takes the focus away again.
    QTimer::singleShot(0, this, [this] {
        if (txtMA_DV2->isEnabled() && txtMA_DV2->isVisible())
            txtMA_DV2->setFocus();
    });
}

void TLogonForm::loadRecentLists() {
    // The path is joined without adding a separator, so appPath has to end with one unless the
    // file name brings it.
    readRecentList(txtMA_DV2, dataModule_.appPath + kUnitListFile);
    readRecentList(txtTen, dataModule_.appPath + kUserListFile);
}

void TLogonForm::saveRecentLists() {
    // The same trimmed text that went to Logon is stored. Both lists are reordered before either
    // file is written.
    putFirst(txtMA_DV2, TrimText(txtMA_DV2->currentText()));
    putFirst(txtTen, TrimText(txtTen->currentText()));
    writeRecentList(txtMA_DV2, dataModule_.appPath + kUnitListFile);
    writeRecentList(txtTen, dataModule_.appPath + kUserListFile);
}

void TLogonForm::btChapNhanClick() {
    const QString unit = txtMA_DV2->currentText();
    const QString user = txtTen->currentText();
    const QString password = txtMatKhau->text();
    if (const auto missing = CheckFields(unit, user, password)) {
        MsgBox(MsgDefault::Ok, missing->message, MsgType::Error, MsgButtons::Ok);
        widgetOf(missing->field)->setFocus();
        return;
    }
    // A refused logon leaves the form open with its fields untouched, so the user can correct them
    // and try again.
    if (!dataModule_.Logon(dataModule_.FirstInternetServer(), TrimText(unit), TrimText(user),
                           TrimText(password)))
        return;
    // Cleared before closing, so the password does not stay in the field if the form object lives
    // on.
    txtMatKhau->clear();
    saveRecentLists();
    accept();
}

void TLogonForm::btHuyBoClick() {
    reject();
}
