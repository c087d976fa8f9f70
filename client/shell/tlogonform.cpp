/*
 * Collects a unit, a user and a password and has the data module try them, staying open until a
 * log-on succeeds. Showing the form fills the boxes from the recent lists and then, from a queued
 * call, sets the focus and begins the first start if one is due. The ordinary log-on and the first
 * start both end in finishLogon, which clears the password, saves the lists and accepts. The lists
 * on disk therefore change only after a log-on that worked.
 */
#include "tlogonform.h"

#include "adminbootstrap.h"
#include "dailylog.h"
#include "msgbox.h"
#include "programdatafolder.h"
#include "tadminpasswordform.h"
#include "tthdmdf.h"
#include "uppercasevalidator.h"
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

namespace {

constexpr int kClientWidth = 457;
constexpr int kClientHeight = 212;
constexpr int kBannerHeight = 60;

// Codes and names are kept in upper case: the database compares them exactly.
QComboBox* recentEditor(const QString& name, QWidget* parent) {
    auto* editor = new QComboBox(parent);
    editor->setObjectName(name);
    editor->setEditable(true);
    // Keeps Enter from adding whatever was typed to the list; entries are added by putFirst after
    // a successful log-on.
    editor->setInsertPolicy(QComboBox::NoInsert);
    editor->setValidator(new UpperCaseValidator(editor));
    return editor;
}

QLabel* fieldLabel(const QString& name, const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

// The lists live in the data folder; an installation may also ship them in the program folder.
void readRecentList(QComboBox* editor, const QString& name, const QString& programFolder) {
    // The name is appended directly, so both folder texts have to end with a separator.
    QFile file(ProgramDataFolder::Root() + name);
    if (!file.exists())
        file.setFileName(programFolder + name);
    // A list that cannot be opened is no error: the box keeps its entries and its text.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    QStringList entries;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Blank lines and exact repeats are dropped. The first occurrence keeps its place, so the
        // most recent entry stays in front.
        if (!TrimText(line).isEmpty() && !entries.contains(line))
            entries << line;
    }
    // Clearing the box also clears its edit text, so that is saved here and put back below. With
    // the entries A and B, an empty box ends up showing A, while a box in which C was typed still
    // shows C.
    const QString typed = editor->currentText();
    editor->clear();
    editor->addItems(entries);
    // The last unit and user stand in the boxes, ready for the password.
    editor->setEditText(typed.isEmpty() && !entries.isEmpty() ? entries.front() : typed);
}

// The text just used heads the list.
void putFirst(QComboBox* editor, const QString& text) {
    const QString typed = editor->currentText();
    // Moved, not added twice: with A, B, C in the list and B just used, the result is B, A, C.
    if (int at = editor->findText(text, Qt::MatchExactly); at >= 0)
        editor->removeItem(at);
    editor->insertItem(0, text);
    editor->setEditText(typed);
}

void writeRecentList(const QComboBox* editor, const QString& name) {
    const QString folder = ProgramDataFolder::Folder(QString());
    const QString path = folder + name;
    // QSaveFile writes to a temporary file and replaces the list only on commit, so a failed write
    // leaves the former list whole. Any failure ends at the log line below and does not hold up
    // the log-on.
    QSaveFile file(path);
    if (!folder.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QTextStream out(&file);
        for (int i = 0; i < editor->count(); ++i)
            out << editor->itemText(i) << '\n';
        // The stream has a buffer of its own; without this flush the commit could miss the last
        // entries.
        out.flush();
        if (file.commit())
            return;
    }
    WriteLog("Không ghi được " + path.toStdString());
}

} // namespace

TLogonForm::TLogonForm() : TLogonForm(THDMDF()) {}

TLogonForm::TLogonForm(TTHDMDF& dataModule, QWidget* parent) : TBaseForm(parent), dataModule_(dataModule) {
    setObjectName(QStringLiteral("LogonForm"));
    setWindowTitle(QStringLiteral("Đang nhập hệ thống"));
    // Only a title is asked for, without a system menu or close button.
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
    // Without focus, a click on the button leaves the cursor in the password box.
    btHienMatKhau->setFocusPolicy(Qt::NoFocus);
    connect(btHienMatKhau, &QToolButton::toggled, this, [this](bool shown) {
        txtMatKhau->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        btHienMatKhau->setText(shown ? QStringLiteral("Ẩn") : QStringLiteral("Hiện"));
    });

    constexpr int labelLeft = 24, editLeft = 160, editWidth = 270, rowHeight = 24, rowStep = 30;
    // The first row starts at 60 + 8 = 68, the next two at 98 and 128.
    int top = kBannerHeight + 8;
    for (auto [label, editor] :
         {std::pair<QLabel*, QWidget*>{lbl1, txtMA_DV2}, {Label1, txtTen}, {Label2, txtMatKhau}}) {
        label->setGeometry(labelLeft, top, editLeft - labelLeft - 8, rowHeight);
        editor->setGeometry(editLeft, top, editWidth, rowHeight);
        top += rowStep;
    }
    // The row spans x 160 to 429. The box gives up 44 pixels and ends at 385; the button covers
    // 389 to 429, which leaves a gap of three pixels.
    const QRect password = txtMatKhau->geometry();
    txtMatKhau->setGeometry(password.adjusted(0, 0, -44, 0));
    btHienMatKhau->setGeometry(password.right() - 40, password.top(), 41, rowHeight);

    setTabOrder(txtMA_DV2, txtTen);
    setTabOrder(txtTen, txtMatKhau);
    setTabOrder(txtMatKhau, btChapNhan);
    setTabOrder(btChapNhan, btHuyBo);
}

// Works on plain texts and touches no widget; widgetOf turns the field it names into the box to
// focus. With user and password both empty, only the user is reported.
std::optional<TLogonForm::MissingField> TLogonForm::CheckFields(const QString& unit, const QString& user,
                                                                const QString& password) {
    if (unit.isEmpty())
        return MissingField{Field::Unit, QStringLiteral("Chưa nhập mã đơn vị sử dụng ngân sách")};
    if (user.isEmpty())
        return MissingField{Field::User, QStringLiteral("Chưa chọn tên người sử dụng")};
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
        // The password case leaves the switch for the return below, so the function yields a
        // widget for whatever value it gets.
        break;
    }
    return txtMatKhau;
}

void TLogonForm::FormShow() {
    TBaseForm::FormShow();
    // The lists must be loaded before the queued call runs, because it chooses the focus by what
    // the two boxes hold.
    loadRecentLists();
    // After the form is fully shown, so that nothing takes the focus away again; with the unit and user
    // known, the password is what is left to type.
    QTimer::singleShot(0, this, [this] {
        QWidget* first = txtMA_DV2->currentText().isEmpty() || txtTen->currentText().isEmpty()
                             ? static_cast<QWidget*>(txtMA_DV2)
                             : txtMatKhau;
        if (first->isEnabled() && first->isVisible())
            first->setFocus();
        // A new installation has nobody to log on as: its administrator comes first, also after a first
        // start that did not end.
        if (dataModule_.FirstStartDue())
            RunFirstStart();
    });
}

void TLogonForm::loadRecentLists() {
    readRecentList(txtMA_DV2, kUnitListFile, dataModule_.appPath);
    readRecentList(txtTen, kUserListFile, dataModule_.appPath);
}

void TLogonForm::saveRecentLists() {
    // The lists are reordered in the boxes first, since writeRecentList saves the entries just as
    // the boxes hold them.
    putFirst(txtMA_DV2, TrimText(txtMA_DV2->currentText()));
    putFirst(txtTen, TrimText(txtTen->currentText()));
    writeRecentList(txtMA_DV2, kUnitListFile);
    writeRecentList(txtTen, kUserListFile);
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
    // The password is trimmed as in TAdminPasswordForm, so one set there matches when it is typed
    // here. If the log-on fails while a first start is still pending, the administrator is created
    // next; after another failure the entries stay for a new try.
    if (dataModule_.Logon(dataModule_.FirstInternetServer(), TrimText(unit), TrimText(user),
                          TrimText(password)))
        finishLogon();
    else if (dataModule_.FirstStartPending())
        RunFirstStart();
}

void TLogonForm::finishLogon() {
    txtMatKhau->clear();
    saveRecentLists();
    accept();
}

bool TLogonForm::RunFirstStart() {
    // One function for both ways of getting the password, so each is accepted or refused by the
    // same answer.
    const auto create = [this](const QString& password) {
        return dataModule_.CreateFirstAdministrator(password);
    };
    QString password;
    // A password from the environment replaces the dialog. If it is refused there is no field to
    // correct, so the attempt ends with the message and the log-on form stays open.
    if (const auto chosen = AdminBootstrap::PasswordFromEnvironment()) {
        if (const QString refusal = create(*chosen); !refusal.isEmpty()) {
            MsgBox(MsgDefault::Ok, refusal, MsgType::Error, MsgButtons::Ok);
            return false;
        }
        password = *chosen;
    } else {
        TAdminPasswordForm form(create, this);
        if (form.exec() != QDialog::Accepted)
            return false;
        password = form.Password();
    }
    // Filled in before the log-on, because finishLogon saves what the boxes hold; if the log-on
    // fails, unit and user already stand there for a retry by hand.
    txtMA_DV2->setEditText(AdminBootstrap::kUnit);
    txtTen->setEditText(AdminBootstrap::kUserName);
    if (!dataModule_.Logon(dataModule_.FirstInternetServer(), AdminBootstrap::kUnit,
                           AdminBootstrap::kUserName, password))
        return false;
    finishLogon();
    return true;
}

void TLogonForm::btHuyBoClick() {
    reject();
}

bool TLogonForm::FormKeyDown(QKeyEvent* event) {
    // With the password typed there is nothing left to fill in: Enter logs on.
    if (PressesEnterIn(event, txtMatKhau)) {
        btChapNhan->click();
        return true;
    }
    return TBaseForm::FormKeyDown(event);
}
