#pragma once
#include "tbaseform.h"
#include "updatechecker.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;

// True when a server answers the address at all (any HTTP status); for the quiet check after log-on. An
// unreachable address is noted in the daily log only.
bool IsUrlReachable(const QString& url);

// The self-update window: checks the update bases for a newer release, shows its notes and installs the
// signed package, then restarts the program. Each step logs to Memo1; the network and the installation run
// behind the wait dialog. The main window creates it for one check, asks IsHaveNewVersion and
// WhatNewVersion quietly, and shows it with Checknew set to update at once; the menu shows it for a manual
// check ("&Chấp nhận"). Nothing is written to the program folder unless the package passed its signature
// check; a failed installation leaves the folder as it was.
class TUpd2Form : public TBaseForm {
    Q_OBJECT
public:
    // What the update needs from the installation; FromInstallation reads the installation settings
    // (update.base, update.publickey), the program folder and version, RandomInt64 and RestartProgram.
    struct Setup {
        std::vector<std::string> bases;
        std::string publicKey;
        std::filesystem::path programFolder;
        QString runningVersion;
        UpdateChecker::Draw draw;
        // Called once the new files are in place; returns false when the program could not be restarted.
        std::function<bool()> restart;

        static Setup FromInstallation();
    };

    explicit TUpd2Form(QWidget* parent = nullptr);
    explicit TUpd2Form(Setup setup, QWidget* parent = nullptr);

    // Update at once when shown.
    bool Checknew = false;
    // The published version that IsHaveNewVersion read.
    QString NewVer;

    // True when the published version is newer than the running one; messages only when show is set.
    bool IsHaveNewVersion(bool show);
    // Fetches and shows the release notes; true when the user chose "&Cập nhật phiên bản mới".
    bool WhatNewVersion(bool show);
    // Downloads, verifies and installs the package, then restarts the program.
    void DoUpdate();

    // The update base the next download asks first.
    QString lHost() const;

    QProgressBar* ProgressBar1;
    QPlainTextEdit* Memo1;
    QLineEdit* edtStatistic;

protected:
    void btChapNhanClick() override;
    void FormShow() override;

private:
    // Runs a network or disc step behind the wait dialog with text; false when it threw (already shown).
    bool RunBehindWait(const QString& text, const std::function<void()>& step);
    // Appends a line to Memo1; callable from the wait dialog's worker.
    void AddLine(const QString& line);
    void ShowProgress(const HttpFetcher::Progress& progress);
    void ShowDownloadError(const char* fileName, const std::string& detail = {});

    Setup setup_;
    UpdateChecker checker_;
    bool shown_ = false;
};
