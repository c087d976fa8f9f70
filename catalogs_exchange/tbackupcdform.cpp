/*
 * Runs a backup and a disc burn as one job: Backup checks the burner and the drive, makes the
 * archive behind a wait dialog and calls Burn, and from then on the burner's signals drive the
 * form. The constructor wires those signals to the log, the labels, the progress bar and the
 * window title. The temporary folder work_ has to last from the making of the archive until
 * OnJobDone, so it is a member and not a local of Backup. devices_ and the entries of cbDrives run
 * in parallel, so a combo index picks the device.
 */
#include "tbackupcdform.h"

#include "localmaintenance.h"
#include "msgbox.h"
#include "tthdmdf.h"
#include "twait.h"
#include "xorrisoburner.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

// BackupPg starts out as the backup of the local database and is public, so a caller can put
// another function in its place before the button is pressed. The form owns the burner either way,
// whether it was handed in or made here.
TBackupCDForm::TBackupCDForm(QWidget* parent, std::unique_ptr<DiscBurner> burner)
    : TBaseForm(parent),
      BackupPg([](const std::string& folder) { return LocalMaintenance::BackupPg(THDMDF().Local, folder); }),
      burner_(burner ? std::move(burner) : std::make_unique<XorrisoBurner>()) {
    setObjectName(QStringLiteral("BackupCDForm"));
    setWindowTitle(QStringLiteral("Sao lưu và phục hồi dữ liệu"));
    resize(600, 420);
    auto* grid = new QGridLayout(ClientArea());
    auto addRow = [&](int row, const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, ClientArea());
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
    };
    cbDrives = new QComboBox(ClientArea());
    cbDrives->setObjectName(QStringLiteral("cbDrives"));
    addRow(0, QStringLiteral("Ổ đĩa"), cbDrives);
    lblFile = new QLabel(ClientArea());
    lblFile->setObjectName(QStringLiteral("lblFile"));
    addRow(1, QStringLiteral("Đang ghi file:"), lblFile);
    lblSpeed = new QLabel(ClientArea());
    lblSpeed->setObjectName(QStringLiteral("lblSpeed"));
    addRow(2, QStringLiteral("Tốc độ:"), lblSpeed);
    lblTime = new QLabel(QStringLiteral("00:00:00"), ClientArea());
    lblTime->setObjectName(QStringLiteral("lblTime"));
    addRow(3, QStringLiteral("Tổng thời gian:"), lblTime);
    pbProgress = new QProgressBar(ClientArea());
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    grid->addWidget(pbProgress, 4, 0, 1, 2);
    mLog = new QPlainTextEdit(ClientArea());
    mLog->setObjectName(QStringLiteral("mLog"));
    mLog->setReadOnly(true);
    grid->addWidget(mLog, 5, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);

    connect(burner_.get(), &DiscBurner::Progress, this, &TBackupCDForm::OnProgress);
    connect(burner_.get(), &DiscBurner::FileBurning, this,
            [this](const QString& name) { lblFile->setText(name); });
    connect(burner_.get(), &DiscBurner::BurnDone, this, [this](const QString& error) {
        if (error.isEmpty())
            Log(QStringLiteral("Đã ghi xong!"), QStringLiteral("Không có lỗi..."));
        else
            Log(QStringLiteral("Đã ghi xong"), QStringLiteral("Lỗi: ") + error);
    });
    // Verifying holds from this signal until VerifyDone; OnProgress reads it to word the window
    // title as checking instead of writing.
    connect(burner_.get(), &DiscBurner::VerifyStarted, this, [this] {
        Log(QStringLiteral("Bắt đầu kiểm tra kết quả ghi ra đĩa CD/DVD..."));
        Verifying = true;
    });
    connect(burner_.get(), &DiscBurner::VerifyingFile, this,
            [this](const QString& name) { Log(QStringLiteral("Đang kiểm tra file:"), name); });
    connect(burner_.get(), &DiscBurner::VerifyError, this, [this](const QString& file, const QString& error) {
        Log(QStringLiteral("Kiểm tra file lỗi "), file + QStringLiteral(": ") + error);
    });
    connect(burner_.get(), &DiscBurner::VerifyDone, this, [this](int errors) {
        Log(QStringLiteral("Đã kiểm tra xong"), QString::number(errors) + QStringLiteral(" lỗi"));
        Verifying = false;
    });
    // Queued, so OnJobDone runs from the event loop after the burner's emitting code has returned.
    // A direct call would delete the archive's folder and open a modal message while the burner is
    // still inside its own signal.
    connect(burner_.get(), &DiscBurner::JobDone, this, &TBackupCDForm::OnJobDone, Qt::QueuedConnection);
    connect(cbDrives, &QComboBox::currentIndexChanged, this, [this] { lblFile->clear(); });
    // Comes last because it may write to mLog and because filling the combo already fires the
    // index signal connected above.
    FillDrives();
}

// Defined here and not in the header, where QTemporaryDir is just a forward declaration: the
// unique_ptr needs the complete type to delete it.
TBackupCDForm::~TBackupCDForm() = default;

QString TBackupCDForm::LogLine(const QDateTime& at, const QString& event, const QString& detail) {
    return at.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QStringLiteral(" [") + event +
           QStringLiteral("] ") + detail;
}

// Fractions of a second are cut off, and hours are not wrapped at a day. For example 3725999 ms is
// 3725 s: 3725 / 3600 = 1, 3725 / 60 % 60 = 62 % 60 = 2 and 3725 % 60 = 5, giving "01:02:05".
QString TBackupCDForm::ElapsedText(qint64 ms) {
    const qint64 seconds = ms / 1000;
    return QString::asprintf("%2.2d:%2.2d:%2.2d", int(seconds / 3600), int(seconds / 60 % 60),
                             int(seconds % 60));
}

QString TBackupCDForm::ProgressCaption(double percent, bool verifying, const QString& device,
                                       const QString& label) {
    return QString::number(percent, 'f', 1) + QStringLiteral("% ") +
           (verifying ? QStringLiteral("Kiểm tra") : QStringLiteral("Đang ghi")) + QStringLiteral(" ") +
           device + QStringLiteral(": [") + label + QStringLiteral("]");
}

void TBackupCDForm::Log(const QString& event, const QString& detail) {
    mLog->appendPlainText(LogLine(QDateTime::currentDateTime(), event, detail));
}

void TBackupCDForm::FillDrives() {
    cbDrives->clear();
    if (!burner_->Available()) {
        Log(QStringLiteral("Máy tính chưa cài chương trình ghi đĩa xorriso"));
        return;
    }
    // Items are added in the order of devices_ with none left out; Backup and OnProgress index
    // devices_ by the combo's current index and depend on this.
    devices_ = burner_->Devices();
    for (const auto& device : devices_)
        cbDrives->addItem(device.text);
    // With several drives the last one listed is offered first.
    if (!devices_.isEmpty())
        cbDrives->setCurrentIndex(devices_.size() > 1 ? int(devices_.size()) - 1 : 0);
}

void TBackupCDForm::btChapNhanClick() {
    if (BRType == 1)
        Backup();
}

void TBackupCDForm::Backup() {
    if (!burner_->Available()) {
        MsgBox(MsgDefault::Ok, QStringLiteral("Máy tính chưa cài chương trình ghi đĩa xorriso"),
               MsgType::Error, MsgButtons::Ok);
        return;
    }
    const int index = cbDrives->currentIndex();
    // The index is -1 when the combo is empty, which is also the case when no drive was found.
    if (index < 0 || index >= devices_.size()) {
        MsgBox(MsgDefault::Ok, QStringLiteral("Không tìm thấy ổ ghi đĩa CD/DVD"), MsgType::Error,
               MsgButtons::Ok);
        return;
    }
    // A second click during a burn has to stop here: assigning a new folder to work_ further down
    // would delete the one that holds the archive being burned.
    if (burner_->Busy())
        return;
    // A copy taken before the wait, so the readiness test and the burn address the same drive even
    // if the selection changes in between.
    const DiscBurner::Device device = devices_[index];

    Log(QStringLiteral("Đang thực hiện sao lưu dữ liệu..."));
    // QTemporaryDir replaces the X's with random characters and removes the folder with its
    // contents when work_ is reset or destroyed.
    work_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zared4-disc-XXXXXX"));
    if (!work_->isValid()) {
        work_.reset();
        MsgBox(MsgDefault::Ok, QStringLiteral("Có lỗi trong việc sao lưu dữ liệu"), MsgType::Error,
               MsgButtons::Ok);
        return;
    }
    BackupResult backup;
    TWait wait(QStringLiteral("Đang thực hiện sao lưu dữ liệu..."));
    const std::string folder = work_->path().toStdString();
    // The function fills backup by reference, so ok() is read only once Start1 has returned true.
    // Either failure drops the folder before the message is shown.
    if (!wait.Start1([&] { backup = BackupPg(folder); }) || !backup.ok()) {
        work_.reset();
        MsgBox(MsgDefault::Ok, QStringLiteral("Có lỗi trong việc sao lưu dữ liệu"), MsgType::Error,
               MsgButtons::Ok);
        return;
    }
    QCoreApplication::processEvents();
    if (!burner_->DeviceReady(device.address))
        MsgBox(MsgDefault::Ok, QStringLiteral("Cho đĩa vào ổ") + cbDrives->currentText(), MsgType::Error,
               MsgButtons::Ok);

    Log(QStringLiteral("Đang thực hiện ghi ra đĩa CD/DVD..."));
    const QString archive = QString::fromStdString(backup.path);
    // The label is the archive's name without its last extension, cut to 32 characters: "a.tar.gz"
    // gives "a.tar". It is kept in a member because OnProgress shows it in the title.
    volumeLabel_ = QFileInfo(archive).completeBaseName().left(32);
    lblSpeed->setText(QStringLiteral("max."));
    pbProgress->setValue(0);
    BurnStart.start();
    // When the burn does not start, the folder is dropped at once; after a successful start it
    // stays until OnJobDone.
    if (!burner_->Burn(device.address, archive, volumeLabel_)) {
        MsgBox(MsgDefault::Ok, burner_->LastError(), MsgType::Error, MsgButtons::Ok);
        work_.reset();
    }
}

void TBackupCDForm::OnProgress(double percent) {
    // The bar takes whole percents, cut and not rounded: 12.9 shows as 12 here but as 12.9% in the
    // title.
    pbProgress->setValue(int(percent));
    lblSpeed->setText(QStringLiteral("max."));
    // Progress may be reported before BurnStart was started; an invalid timer has no meaningful
    // elapsed time, so zero is shown.
    lblTime->setText(ElapsedText(BurnStart.isValid() ? BurnStart.elapsed() : 0));
    const int index = cbDrives->currentIndex();
    const QString device = index >= 0 && index < devices_.size() ? devices_[index].address : QString();
    setWindowTitle(ProgressCaption(percent, Verifying, device, volumeLabel_));
}

void TBackupCDForm::OnJobDone() {
    lblTime->setText(ElapsedText(BurnStart.isValid() ? BurnStart.elapsed() : 0));
    // Done before the message, so the archive does not stay on the disk while the dialog waits for
    // an answer.
    work_.reset();
    MsgBox(MsgDefault::Ok, QStringLiteral("Đã thực hiện xong"), MsgType::Information, MsgButtons::Ok);
}
