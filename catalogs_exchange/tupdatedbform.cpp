#include "tupdatedbform.h"

#include "localmaintenance.h"
#include "msgbox.h"
#include "tthdmdf.h"
#include "twait.h"
#include "useraction.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

std::unique_ptr<StructureUpdateSteps> localSteps(std::function<void(const std::string&)> log) {
    return LocalMaintenance::StructureUpdateOf(THDMDF().Local, THDMDF().M_MA_DV2.toStdString(),
                                               THDMDF().M_Nam, std::move(log));
}

} // namespace

TUpdateDbForm::TUpdateDbForm(QWidget* parent) : TBaseForm(parent), Steps(&localSteps) {
    setObjectName(QStringLiteral("UpdateDbForm"));
    setWindowTitle(QStringLiteral("Cập nhật cấu trúc dữ liệu"));
    resize(640, 420);
    auto* layout = new QVBoxLayout(ClientArea());
    mLog = new QPlainTextEdit(ClientArea());
    mLog->setObjectName(QStringLiteral("mLog"));
    mLog->setReadOnly(true);
    mLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    mLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(mLog);
}

void TUpdateDbForm::FormShow() {
    TBaseForm::FormShow();
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // After the window is up, so that the user sees the log fill.
    QTimer::singleShot(0, this, [this] {
        if (!Checknew)
            return;
        btChapNhan->setEnabled(false);
        btHuyBo->setEnabled(false);
        bool done = false;
        RunUserAction([&] { done = DoCheck(); });
        if (done) {
            close();
            return;
        }
        btHuyBo->setEnabled(true);
    });
}

void TUpdateDbForm::btChapNhanClick() {
    if (DoCheck())
        close();
}

void TUpdateDbForm::AddLog(const QString& line) {
    mLog->appendPlainText(line);
}

bool TUpdateDbForm::DoCheck() {
    // The worker hands its lines to the user-interface thread.
    const std::unique_ptr<StructureUpdateSteps> steps = Steps([this](const std::string& line) {
        QMetaObject::invokeMethod(
            this, [this, text = QString::fromStdString(line)] { AddLog(text); }, Qt::QueuedConnection);
    });
    StructureUpdateSteps& update = *steps;
    if (!update.scriptsPresent()) {
        MsgBox(MsgDefault::Ok,
               QStringLiteral("Thiếu file: ") + QString::fromStdString(update.loadOrderPath()),
               MsgType::Information, MsgButtons::Ok);
        return false;
    }
    if (!update.serverReachable()) {
        MsgBox(MsgDefault::Ok, QStringLiteral("Có lỗi kết nối đến PostgreSQL"), MsgType::Information,
               MsgButtons::Ok);
        return false;
    }
    TWait wait(QStringLiteral("Đang thực hiện cập nhật Database..."));
    const bool ran = wait.Start1([&] {
        update.migrateLive();
        wait.SetContent(QStringLiteral("Đang thực hiện tạo bảng DB Chuan ....."));
        update.buildStandard();
        wait.SetContent(QStringLiteral("Đang thực hiện update Database..."));
        update.compareAndRepair();
        wait.SetContent(QStringLiteral("Đang thực hiện tạo Function ..."));
        update.replaceFunctions();
        wait.SetContent(QStringLiteral("Đang thực hiện Cập nhật danh mục chuẩn..."));
        update.checkStandardCatalogues();
    });
    QCoreApplication::processEvents(); // the worker's last lines
    if (!ran)
        return false;
    if (!Checknew)
        MsgBox(MsgDefault::Ok, QStringLiteral("Đã kiểm tra cấu trúc các bảng xong"), MsgType::Information,
               MsgButtons::Ok);
    return true;
}
