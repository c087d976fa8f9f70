/*
 * Collects a unit code and a choice of reports, starts a ReceiveRun with them and serves as that
 * run's user side. The run is started by btChapNhanClick and can call back into log, showError,
 * editMap and wait while that handler is still active. Data comes from one ReceiveSource, either
 * passed in or made here over the data module; editMap borrows its map sets and pick lists for the
 * mapping dialogs. The outcome of the run decides whether the form closes.
 */
#include "tnhandlform.h"

#include "datamodulereceivesource.h"
#include "msgbox.h"
#include "receivesource.h"
#include "tmapcodeform.h"
#include "tthdmdf.h"
#include "twait.h"
#include "twzcodeboxlink.h"
#include "twzlookup.h"
#include "twzmemtablemodel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Locate moves the table to the code's row, on which the read below relies. An empty or unknown
// code gives an empty name, and that clears the name box.
QString unitName(TWzKbmMemTable& units, const QString& code) {
    if (code.isEmpty() || !units.Locate("MA_HIEU", {Value(code.toStdString())}))
        return {};
    return QString::fromStdString(units.FieldValue("TEN_HIEU").toText());
}

} // namespace

TNHANDLForm::TNHANDLForm(QWidget* parent, ReceiveSource* source) : TBaseForm(parent) {
    setObjectName(QStringLiteral("NHANDLForm"));
    setWindowTitle(QStringLiteral("Nhận dữ liệu báo cáo của các đơn vị"));
    // With a source passed in, the data module is not touched and the unit lookup gets no data set
    // here. A passed source stays the caller's and must outlive the form; one made here is held by
    // ownSource_.
    TTHDMDF* dm = source ? nullptr : &THDMDF();
    if (!source) {
        ownSource_ = std::make_unique<DataModuleReceiveSource>(*dm);
        source = ownSource_.get();
    }
    source_ = source;

    auto* top = new QGridLayout;
    spnQui = new QSpinBox;
    spnQui->setObjectName(QStringLiteral("spnQui"));
    spnQui->setRange(0, 4);
    spnQui->setValue(0);
    spnQui->setEnabled(false);
    txtMA_DV2 = new QLineEdit;
    txtMA_DV2->setObjectName(QStringLiteral("txtMA_DV2"));
    txtMA_DV2->setValidator(nullptr);
    // textEdited comes from typing and not from setText, so the handler does not call itself.
    // setText leaves the caret at the end, hence it is saved and put back.
    connect(txtMA_DV2, &QLineEdit::textEdited, txtMA_DV2, [this](const QString& text) {
        const int caret = txtMA_DV2->cursorPosition();
        txtMA_DV2->setText(text.toUpper());
        txtMA_DV2->setCursorPosition(caret);
    });
    txtTEN_DV = new QLineEdit;
    txtTEN_DV->setObjectName(QStringLiteral("txtTEN_DV"));
    txtTEN_DV->setReadOnly(true);
    txtTEN_DV->setFocusPolicy(Qt::NoFocus);
    top->addWidget(new QLabel(QStringLiteral("Quí")), 0, 0);
    top->addWidget(spnQui, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Đơn vị")), 1, 0);
    top->addWidget(txtMA_DV2, 1, 1);
    top->addWidget(txtTEN_DV, 1, 2);
    top->setColumnStretch(2, 1);

    auto* group = new QGroupBox(QStringLiteral("Nhận dữ liệu các báo cáo"));
    auto* boxes = new QVBoxLayout(group);
    auto box = [boxes](const char* name, const char* caption) {
        auto* check = new QCheckBox(QString::fromUtf8(caption));
        check->setObjectName(QString::fromLatin1(name));
        check->setChecked(true);
        boxes->addWidget(check);
        return check;
    };
    chkCDTK = box("chkCDTK", "Bảng cân đối tài khoản");
    chkB01TC = box("chkB01TC", "Báo cáo tình hình tài chính (Mẫu B01/BCTC)");
    chkB02TC = box("chkB02TC", "Báo cáo kết quả hoạt động (Mẫu B02/BCTC)");
    chkB03ATC = box("chkB03ATC", "Báo cáo lưu chuyển tiền tệ (B03/BCTC)");
    chkB04TC = box("chkB04TC", "Thuyết minh báo cáo tài chính (B04/TC)");
    chkB05TC = box("chkB05TC", "Báo cáo những thay đổi về tài sản thuần (B05/TC)");
    chkB01QT = box("chkB01QT", "Báo cáo quyết toán kinh phí hoạt động (Mẫu B01/BCQT)");
    chkF0101QT =
        box("chkF0101QT", "Báo cáo chi tiết chi từ nguồn NSNN và nguồn phí được khấu trừ, để lại (Mẫu "
                          "F01-01/BCQT)");

    mLog = new QPlainTextEdit;
    mLog->setObjectName(QStringLiteral("mLog"));
    mLog->setReadOnly(true);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->addLayout(top);
    layout->addWidget(group);
    layout->addWidget(mLog, 1);
    resize(640, 560);

    luDMDV2 = new TWzLookup(this);
    luDMDV2->setObjectName(QStringLiteral("luDMDV2"));
    luDMDV2->KeyField = luDMDV2->SearchField = QStringLiteral("MA_HIEU");
    luDMDV2->FormCapTion = QStringLiteral("Chọn đơn vị");
    if (dm) {
        // The query is closed and given its parameters before Fetch, so the unit list follows the
        // module's values at the moment the form is made.
        dm->qdDMDV.Close();
        dm->qdDMDV.ParamByName("PMA_DV2").setValue(dm->M_MA_DV2.toStdString());
        dm->qdDMDV.ParamByName("PNAM").setValue(dm->M_Nam);
        dm->qdDMDV.Fetch();
        luDMDV2->LookupDataSet = &dm->qdDMDV;
    }
    unitLink =
        new TWzCodeBoxLink(txtMA_DV2, luDMDV2, QStringLiteral("MA_HIEU"), QStringLiteral("Chọn đơn vị"));
    unitLink->OnAccepted = [this](const QString& code) {
        TWzKbmMemTable* units = luDMDV2->LookupDataSet.table;
        txtTEN_DV->setText(units ? unitName(*units, code) : QString());
    };
}

// Defined here because the header just declares ReceiveSource, and unique_ptr needs the full type
// to delete it.
TNHANDLForm::~TNHANDLForm() = default;

void TNHANDLForm::btChapNhanClick() {
    lQui = static_cast<short>(spnQui->value());
    ReceiveChoice choice;
    choice.trialBalance = chkCDTK->isChecked();
    choice.b01tc = chkB01TC->isChecked();
    choice.b02tc = chkB02TC->isChecked();
    choice.b03atc = chkB03ATC->isChecked();
    choice.b04tc = chkB04TC->isChecked();
    choice.b05tc = chkB05TC->isChecked();
    choice.b01qt = chkB01QT->isChecked();
    choice.f0101qt = chkF0101QT->isChecked();
    lMa_Dv = txtMA_DV2->text().trimmed();
    // The whole run takes place inside this call. A missing unit or a stop leaves the form open
    // with its log, so the user can try again; only Done accepts.
    switch (ReceiveRun(*source_, *this).run(lMa_Dv.toStdString(), choice)) {
    case ReceiveRun::Outcome::NoUnit:
        MsgBox(MsgDefault::Ok, QStringLiteral("Chưa chọn đơn vị cần nhập"), MsgType::Error, MsgButtons::Ok);
        txtMA_DV2->setFocus();
        return;
    case ReceiveRun::Outcome::Stopped:
        setEnabled(true);
        activateWindow();
        return;
    case ReceiveRun::Outcome::Done:
        MsgBox(MsgDefault::Ok, QStringLiteral("Đã thực hiện xong!"), MsgType::Information, MsgButtons::Ok);
        accept();
        return;
    }
}

void TNHANDLForm::log(const std::string& line) {
    mLog->appendPlainText(QString::fromStdString(line));
}

bool TNHANDLForm::editMap(ReceiveMap map) {
    std::unique_ptr<TMapCodeForm> dialog;
    // A new ReceiveMap value needs a case here, since the lines below use dialog without a null
    // test.
    switch (map) {
    case ReceiveMap::Classifications:
        dialog = std::make_unique<TMAPLKForm>(this);
        break;
    case ReceiveMap::Accounts:
        dialog = std::make_unique<TMAPTKForm>(this);
        break;
    case ReceiveMap::Items:
        dialog = std::make_unique<TMAPMUCForm>(this);
        break;
    }
    dialog->Lookup->LookupDataSet = source_->pickList(map);
    dialog->ds1->SetDataSet(source_->mapSet(map));
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The set comes from the source and outlives the dialog, so it is detached first. After a
    // refusal its pending edits are dropped; after an acceptance they stay in the set for the run.
    dialog->ds1->SetDataSet(nullptr);
    if (!accepted)
        source_->mapSet(map)->CancelUpdates();
    return accepted;
}

void TNHANDLForm::showError(const std::string& text) {
    MsgBox(MsgDefault::Ok, QString::fromStdString(text), MsgType::Error, MsgButtons::Ok);
}

void TNHANDLForm::wait(const std::string& text, const std::function<void()>& work) {
    // Handles waiting events first, so that log lines already added can be painted before the work
    // starts.
    QCoreApplication::processEvents();
    // The wait form shows the error; the log then names it as well.
    std::string failure;
    TWait waitForm(QString::fromStdString(text));
    // The text is kept before the exception goes on to Start1, whose false result marks the
    // failure. A runtime_error is then thrown with the kept text or, when there is none, with
    // "Dừng thực hiện"; the type of the first exception is not preserved.
    const bool done = waitForm.Start1([&] {
        try {
            work();
        } catch (const std::exception& e) {
            failure = e.what();
            throw;
        }
    });
    if (!done)
        throw std::runtime_error(failure.empty() ? "Dừng thực hiện" : failure);
}
