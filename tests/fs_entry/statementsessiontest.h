#pragma once
#include "msgboxrecorder.h"
#include "pgconnection.h"
#include "sessiontestsupport.h"
#include "tthdmdf.h"

#include <QDate>
#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The statement editors' tests: the program's data module logged on as KT of unit DV1 to a server on a test
// database. A test fills the database with sql() (where $1 stands for this year), then calls logOn().
class StatementSessionTest : public ::testing::Test {
protected:
    StatementSessionTest() : year_(std::to_string(QDate::currentDate().year())) {}

    void logOn() {
        folder_.useLanServer();
        unit_.start();
        dm_ = std::make_unique<TTHDMDF>(folder_.path());
        dm_->M_PortLan = unit_.port();
        MsgBoxRecorder quiet;
        ASSERT_TRUE(dm_->Logon("", "DV1", "KT", "đúng"));
    }

    std::vector<std::optional<std::string>> yearIfNamed(const std::string& text) {
        if (text.find("$1") == std::string::npos)
            return {};
        return {year_};
    }
    void sql(const std::string& text) { admin_.exec(text, yearIfNamed(text)); }
    std::string scalar(const std::string& text) {
        return admin_.scalar(text, yearIfNamed(text)).value_or("(null)");
    }
    // Saved when ZARED4_SCREENSHOT_DIR names a folder, for looking at the window as a user would.
    static void screenshot(QWidget& w, const char* name) {
        const QByteArray dir = qgetenv("ZARED4_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
    }

    std::string year_;
    ProgramFolder folder_;
    UnitServer unit_;
    PgConnection admin_{unit_.db.superuserConninfo()};
    std::unique_ptr<TTHDMDF> dm_;
};
