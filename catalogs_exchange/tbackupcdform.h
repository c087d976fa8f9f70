#pragma once
#include "discburner.h"
#include "maintenanceresults.h"
#include "tbaseform.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTemporaryDir;

// "Sao lưu và phục hồi dữ liệu": backs the database up into a private temporary folder and burns the
// archive onto a CD or DVD in the chosen drive, then checks it, showing progress, speed, elapsed time and a
// timestamped log. The archive and its folder go when the job ends or the form closes.
class TBackupCDForm : public TBaseForm {
    Q_OBJECT
public:
    // The burner is the form's unless one is given (tests burn into an image file).
    explicit TBackupCDForm(QWidget* parent = nullptr, std::unique_ptr<DiscBurner> burner = {});
    ~TBackupCDForm() override;

    QComboBox* cbDrives;
    QLabel* lblFile;
    QLabel* lblSpeed;
    QLabel* lblTime;
    QProgressBar* pbProgress;
    QPlainTextEdit* mLog;
    qint16 BRType = 0;
    bool Verifying = false;
    std::function<BackupResult(const std::string& folder)> BackupPg;

    // "dd.mm.yyyy hh:mm:ss [event] detail".
    static QString LogLine(const QDateTime& at, const QString& event, const QString& detail);
    // Elapsed milliseconds as "hh:mm:ss".
    static QString ElapsedText(qint64 ms);
    // "12.5% Đang ghi /dev/sr0: [label]" (or "Kiểm tra" while the disc is read back).
    static QString ProgressCaption(double percent, bool verifying, const QString& device,
                                   const QString& label);

protected:
    void btChapNhanClick() override;

private:
    void Log(const QString& event, const QString& detail = {});
    void FillDrives();
    void Backup();
    void OnProgress(double percent);
    void OnJobDone();

    std::unique_ptr<DiscBurner> burner_;
    QList<DiscBurner::Device> devices_;
    std::unique_ptr<QTemporaryDir> work_;
    QElapsedTimer BurnStart;
    QString volumeLabel_;
};
