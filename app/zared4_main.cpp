// ZARED4 desktop client. On a single machine it keeps its own PostgreSQL cluster in the data folder and runs
// the application server in-process.
#include "dailylog.h"
#include "msgbox.h"
#include "tlogonform.h"
#include "tthdmdf.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZARED4"));
    DailyLog::instance().switchOn(QCoreApplication::applicationFilePath().toStdString());
    try {
        TTHDMDF dataModule;
        if (dataModule.QuitRequested())
            return 0;
        TLogonForm logon(dataModule);
        if (logon.exec() != QDialog::Accepted)
            return 0;
        MsgBox(
            MsgDefault::Ok,
            QString(
                "Người sử dụng %1 đã đăng nhập vào đơn vị %2.\rCửa sổ chính của chương trình chưa có trong "
                "phiên bản này, chương trình sẽ kết thúc.")
                .arg(dataModule.M_UserName, dataModule.M_MA_DV2),
            MsgType::Information, MsgButtons::Ok);
    } catch (const std::exception& e) {
        WriteLog(e.what());
        MsgBox(MsgDefault::Ok, QString::fromUtf8(e.what()), MsgType::Error, MsgButtons::Ok);
        return 1;
    }
    return 0;
}
