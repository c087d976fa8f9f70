#pragma once
// A data module logged on to an application server on a test database: unit DV1, user KT, the current
// working year, as the catalogue forms find it at run time.
#include "formtesting.h"
#include "sessiontestsupport.h"
#include "tthdmdf.h"

#include <QDate>
#include <QDir>

#include <memory>
#include <string>

// Saved when ZARED4_SCREENSHOT_DIR names a folder, for looking at the window as a user would.
inline void screenshot(QWidget& w, const char* name) {
    const QByteArray dir = qgetenv("ZARED4_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
}

class CatalogueSession : public ::testing::Test {
protected:
    void SetUp() override {
        year_ = std::to_string(QDate::currentDate().year());
        seed();
        unit_.start();
        folder_.useLanServer();
        dm_ = std::make_unique<TTHDMDF>(folder_.path());
        dm_->M_PortLan = unit_.port();
        MsgBoxRecorder quiet;
        ASSERT_TRUE(dm_->Logon("", "DV1", "KT", "đúng"));
        dm_->SetQueryParams(true); // as the main window does after a log-on
    }
    void TearDown() override { dm_.reset(); }

    // Rows the test needs, written before the server starts.
    virtual void seed() {}

    void exec(const std::string& sql) {
        PgConnection admin(unit_.db.superuserConninfo());
        if (sql.find("$1") == std::string::npos)
            admin.exec(sql);
        else
            admin.exec(sql, {year_});
    }
    std::string stored(const std::string& sql) {
        PgConnection admin(unit_.db.superuserConninfo());
        return admin.scalar(sql).value_or("");
    }

    std::string year_;
    ProgramFolder folder_;
    UnitServer unit_;
    std::unique_ptr<TTHDMDF> dm_;
};
