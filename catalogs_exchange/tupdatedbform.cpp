/*
 * Runs an update of a database's structure from a log window and reports what it added. The
 * constructor installs default sources for the steps and the function count. The first showing of
 * the window, or btChapNhanClick, leads to DoCheck, which tests the preconditions, runs the steps
 * in a fixed order inside a TWait and turns their results into a summary. Log lines from the steps
 * travel as queued calls, so they appear only when the window's thread processes events.
 */
#include "tupdatedbform.h"

#include "localmaintenance.h"
#include "msgbox.h"
#include "statements.h"
#include "tthdmdf.h"
#include "twait.h"
#include "twzclientquery.h"
#include "useraction.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The settings are read from THDMDF() on each call, so a run uses the values current when DoCheck
// starts, not those from when the form was built.
std::unique_ptr<StructureUpdateSteps> localSteps(std::function<void(const std::string&)> log) {
    return LocalMaintenance::StructureUpdateOf(THDMDF().Local, THDMDF().M_MA_DV2.toStdString(),
                                               THDMDF().M_Nam, std::move(log));
}

int serverFunctionCount() {
    TWzClientQuery count(&THDMDF().CnnPool);
    count.SetStatement(Statements::qApplicationFunctionCount);
    count.Fetch();
    return static_cast<int>(count.Fields(0).asInt());
}

const QString kQuestion = QStringLiteral(
    "Cập nhật cấu trúc dữ liệu theo chuẩn của chương trình?\rCác bảng, cột và hàm còn thiếu sẽ được thêm vào "
    "cơ sở dữ liệu; nên sao lưu dữ liệu trước.");

} // namespace

TUpdateDbForm::TUpdateDbForm(QWidget* parent)
    : TBaseForm(parent), Steps(&localSteps), FunctionCount(&serverFunctionCount) {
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
    // Set before the timer is queued, so another show event while the question or the update is
    // open cannot start a second run.
    shownOnce_ = true;
    // After the window is up, so that the user sees the log fill.
    QTimer::singleShot(0, this, [this] {
        if (!Checknew)
            return;
        // It changes the database: only when the user says so.
        if (MsgBox(MsgDefault::No, kQuestion, MsgType::Confirmation, MsgButtons::YesNo) != MsgResult::Yes) {
            close();
            return;
        }
        // DoCheck processes events before it returns, so an enabled button could start another
        // update inside the running one.
        btChapNhan->setEnabled(false);
        btHuyBo->setEnabled(false);
        // Stays false unless DoCheck returns true, so the window closes itself only after a
        // complete run.
        bool done = false;
        RunUserAction([&] { done = DoCheck(); });
        if (done) {
            close();
            return;
        }
        // After a failed run the window stays open with its log, and btHuyBo is the way out;
        // btChapNhan remains disabled.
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
        // The line is copied into a QString held by the queued lambda, because the string
        // reference may be gone when the call runs. With the form as context, Qt drops calls still
        // queued when the form is destroyed.
        QMetaObject::invokeMethod(
            this, [this, text = QString::fromStdString(line)] { AddLog(text); }, Qt::QueuedConnection);
    });
    StructureUpdateSteps& update = *steps;
    // Both checks come before migrateLive and the steps after it, so a missing script or
    // unreachable server ends the run before any of them starts.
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
    Summary summary;
    // The lambda works on this function's locals by reference, so Start1 must not return before
    // the work has ended. A false result skips the summary, which may then be only partly filled.
    const bool ran = wait.Start1([&] {
        // Counted before the first step; the second count follows the last one, so functions added
        // by any step in between are included.
        const int functionsBefore = FunctionCount();
        update.migrateLive();
        wait.SetContent(QStringLiteral("Đang thực hiện tạo bảng DB Chuan ....."));
        update.buildStandard();
        wait.SetContent(QStringLiteral("Đang thực hiện update Database..."));
        // The result is kept because its repair statements are what Summarise counts tables and
        // columns from.
        const SchemaDifference difference = update.compareAndRepair();
        wait.SetContent(QStringLiteral("Đang thực hiện tạo Function ..."));
        update.replaceFunctions();
        wait.SetContent(QStringLiteral("Đang thực hiện Cập nhật danh mục đơn vị toàn quốc..."));
        const int units = update.loadNationalUnits();
        wait.SetContent(QStringLiteral("Đang thực hiện Cập nhật danh mục chuẩn..."));
        update.checkStandardCatalogues();
        summary = Summarise(difference, functionsBefore, FunctionCount());
        summary.units = units;
    });
    // Without this, lines still queued for AddLog would land below the summary line, which is
    // appended directly.
    QCoreApplication::processEvents(); // the worker's last lines
    if (!ran)
        return false;
    // The summary separates its sentences with a carriage return for the message box; the log gets
    // line feeds instead.
    AddLog(SummaryText(summary).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    const QString done = Checknew
                             ? SummaryText(summary)
                             : QStringLiteral("Đã kiểm tra cấu trúc các bảng xong\r") + SummaryText(summary);
    MsgBox(MsgDefault::Ok, done, MsgType::Information, MsgButtons::Ok);
    return true;
}

// Counts statements, not their effects: one CREATE TABLE and two ALTER TABLE repairs, of which one
// has ADD COLUMN, give 1 table and 1 column. The match is case-sensitive, and a statement adding
// several columns counts once.
TUpdateDbForm::Summary TUpdateDbForm::Summarise(const SchemaDifference& difference, int functionsBefore,
                                                int functionsAfter) {
    Summary summary;
    for (const std::string& repair : difference.repairs) {
        if (repair.starts_with("CREATE TABLE "))
            ++summary.tables;
        else if (repair.starts_with("ALTER TABLE ") && repair.find(" ADD COLUMN ") != std::string::npos)
            ++summary.columns;
    }
    // Only the net growth is known: 40 before and 43 after gives 3, while 40 and 38 gives 0. A
    // function replaced under the same signature leaves the count unchanged.
    summary.functions = std::max(0, functionsAfter - functionsBefore);
    return summary;
}

// Units are reported apart from the structure, so a run that added only 5 units says that nothing
// structural was needed and then names the 5 on a second line.
QString TUpdateDbForm::SummaryText(const Summary& summary) {
    QString text = summary.tables == 0 && summary.columns == 0 && summary.functions == 0
                       ? QStringLiteral("Không phải thêm bảng, cột hay hàm nào.")
                       : QStringLiteral("Đã thêm %1 bảng, %2 cột và %3 hàm.")
                             .arg(summary.tables)
                             .arg(summary.columns)
                             .arg(summary.functions);
    if (summary.units > 0)
        text += QStringLiteral("\rĐã thêm %1 đơn vị vào danh mục đơn vị toàn quốc.").arg(summary.units);
    return text;
}
