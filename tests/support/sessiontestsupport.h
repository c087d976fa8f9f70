#pragma once
// Helpers of the session tests: a program folder of their own and an application server on a test
// database with one unit and one user.
#include "applicationserver.h"
#include "dailylog.h"
#include "installationsettings.h"
#include "msgboxrecorder.h"
#include "passwordhasher.h"
#include "pgconnection.h"
#include "qtapp.h"
#include "testcluster.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

constexpr const char* kPassPhrase = "khóa-thử";

inline void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The program folder of one test: the LOG folder, the installation settings and the account's client
// settings (zared4/client.conf of its configuration folder) live here.
class ProgramFolder {
public:
    ProgramFolder()
        : previousSettings_(qgetenv("ZARED4_SETTINGS")), previousState_(qgetenv("ZARED4_STATE_DIR")),
          previousConfig_(qgetenv("XDG_CONFIG_HOME")) {
        ensureQtApp();
        qputenv("ZARED4_SETTINGS", dir_.filePath("zared4.conf").toUtf8());
        qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
        // What the program writes (recent lists, output folders) stays in this folder too.
        qputenv("ZARED4_STATE_DIR", statePath().toUtf8());
        InstallationSettings(dir_.filePath("zared4.conf").toStdString())
            .setValue(InstallationSettings::kWirePassPhrase, kPassPhrase);
        DailyLog::instance().switchOn(dir_.filePath("zared4").toStdString());
    }
    ~ProgramFolder() {
        DailyLog::instance().switchOff();
        restore("ZARED4_SETTINGS", previousSettings_);
        restore("ZARED4_STATE_DIR", previousState_);
        restore("XDG_CONFIG_HOME", previousConfig_);
    }
    QString path() const { return dir_.path(); }
    // The program's data folder of the test (made by the program when it writes there first).
    QString statePath() const { return dir_.filePath("state"); }
    void setSetting(const char* key, const std::string& value) const {
        InstallationSettings(dir_.filePath("zared4.conf").toStdString()).setValue(key, value);
    }
    // The account's client.conf (0600), as the office's administrator writes it.
    void writeClientSettings(const QByteArray& content) const {
        QDir().mkpath(dir_.filePath("zared4"));
        const QString path = dir_.filePath("zared4/client.conf");
        writeFile(path, content);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Clients of this folder reach their server as a LAN server on this machine.
    void useLanServer() const { writeClientSettings("server.address=127.0.0.1\n"); }

    // The texts of today's log lines, without their time stamps.
    std::vector<QString> logLines() const {
        std::vector<QString> lines;
        QFile file(QString::fromStdString(DailyLog::instance().currentFile()));
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        QTextStream in(&file);
        while (!in.atEnd())
            lines.push_back(in.readLine().section("; ", 1));
        return lines;
    }
    int logLinesStartingWith(const QString& start) const {
        int n = 0;
        for (const auto& line : logLines())
            n += line.startsWith(start);
        return n;
    }

private:
    // The process's own folders (tests/support/testmain.cpp) come back when the test's program folder goes.
    static void restore(const char* name, const QByteArray& previous) {
        if (previous.isNull())
            qunsetenv(name);
        else
            qputenv(name, previous);
    }

    QByteArray previousSettings_;
    QByteArray previousState_;
    QByteArray previousConfig_;
    QTemporaryDir dir_;
};

inline std::vector<QString> messageTexts(const MsgBoxRecorder& messages) {
    std::vector<QString> out;
    for (const auto& r : messages.requests)
        out.push_back(r.text);
    return out;
}

// Unit DV1 ("SỞ TÀI CHÍNH B", no superior body) with user KT, password "đúng", a developer account.
class UnitServer {
public:
    UnitServer() {
        PgConnection admin(db.superuserConninfo());
        admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq1, ten_cq2) VALUES ('DV1', ' ', 'SỞ TÀI CHÍNH B')");
        admin.exec("INSERT INTO kveth.users(ma_dv2, username, ho_ten, useradmin, dev, pwhash) VALUES "
                   "('DV1', 'KT', 'Nguyễn Văn Kế', 0, 1, $1)",
                   {PasswordHasher::hash("đúng")});
    }
    void start(std::uint16_t port = 0, const std::string& passPhrase = kPassPhrase) {
        ApplicationServerOptions o;
        o.port = port;
        o.passPhrase = passPhrase;
        o.databaseConninfo = db.appConninfo();
        server = std::make_unique<ApplicationServer>(o);
        server->start();
    }
    std::uint16_t port() const { return server->port(); }

    TestDatabase db;
    std::unique_ptr<ApplicationServer> server;
};
