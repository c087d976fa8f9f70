#pragma once
// The user administration forms against an application server on a test database, reached as a LAN server
// by a data module of their own.
#include "formtesting.h"
#include "sessiontestsupport.h"
#include "tthdmdf.h"

#include <QDate>

#include <functional>
#include <memory>

constexpr const char* kAdminPassword = "Quản-trị1";
constexpr const char* kClerkPassword = "đúng";

// Unit DV1: administrator ADMIN, clerk NV, developer KT; group KETOAN with NV1 and NV2, the built-in group
// QUANTRI; menu items 900000 ("Hệ thống thử") with 901000 and 902000 under it and a separator; reports 1
// (kind 1), 2 (kind 2), 3 (not in use) and a separator, in place of the seeded report catalogue.
class UserAdminForms : public ::testing::Test {
protected:
    void SetUp() override {
        sql(R"(
            INSERT INTO kveth.usergroups(ma_dv2, ma_hieu, ten_hieu, isadmin, ug_sys) VALUES
                ('DV1', 'KETOAN', 'Kế toán', 0, 0), ('DV1', 'QUANTRI', 'Quản trị', 1, 1);
            INSERT INTO kveth.menud(id, pid, caption, mnname, mnname0) VALUES
                (900000, NULL, 'Hệ thống thử', 'mnHeThong', NULL),
                (901000, 900000, 'Mục thử một', 'mnNSD', 'mnHeThong'),
                (902000, 900000, 'Mục thử hai', 'mnNhom', 'mnHeThong'),
                (903000, 900000, '-', 'mnGach', 'mnHeThong');
            DELETE FROM kveth.baocao;
            INSERT INTO kveth.baocao(rid, pid, rname, used, dv) VALUES
                (1, 10, 'Báo cáo tình hình tài chính', 1, 1), (2, 10, 'Báo cáo kết quả hoạt động', 1, 2),
                (3, 10, 'Báo cáo cũ', 0, 1), (4, 10, '-', 1, 1);
        )");
        addUser("ADMIN", "Quản Trị Viên", 1, kAdminPassword, std::nullopt);
        addUser("NV", "Nguyễn Thị Nga", 0, kClerkPassword, std::nullopt);
        addUser("NV1", "Nhân viên 1", 0, kClerkPassword, "KETOAN");
        addUser("NV2", "Nhân viên 2", 0, kClerkPassword, "KETOAN");
        unit_.start();
        folder_.useLanServer();
    }

    void sql(const std::string& text, const std::vector<std::optional<std::string>>& params = {}) {
        superuser_.exec(text, params);
    }
    std::string scalar(const std::string& text, const std::vector<std::optional<std::string>>& params = {}) {
        return superuser_.scalar(text, params).value_or("(null)");
    }

    void addUser(const std::string& name, const std::string& fullName, int admin, const std::string& password,
                 const std::optional<std::string>& group) {
        sql("INSERT INTO kveth.users(ma_dv2, username, ho_ten, useradmin, pwhash, usergroup, ngay_doimk) "
            "VALUES ('DV1', $1, $2, $3, $4, $5, now())",
            {name, fullName, std::to_string(admin), PasswordHasher::hash(password), group});
    }

    std::string users() {
        return scalar(
            "SELECT string_agg(username, ',' ORDER BY username) FROM kveth.users WHERE ma_dv2 = 'DV1'");
    }

    // The program's data module, logged on as `user`.
    std::unique_ptr<TTHDMDF> logOn(const QString& user, const QString& password) {
        auto dm = std::make_unique<TTHDMDF>(folder_.path());
        dm->M_PortLan = unit_.port();
        MsgBoxRecorder quiet;
        EXPECT_TRUE(dm->Logon("", "DV1", user, password)) << messageTexts(quiet).size();
        return dm;
    }

    // True when the server lets `user` log on with `password`.
    bool canLogOn(const std::string& user, const std::string& password) {
        AppServerConnection c;
        c.connect({"127.0.0.1", unit_.port(), kPassPhrase});
        try {
            c.logon("DV1", user, password);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    ProgramFolder folder_;
    UnitServer unit_;
    PgConnection superuser_{unit_.db.superuserConninfo()};
};

// Runs steps on the next modal window when it is a Form, then makes sure it is gone.
template <typename Form> void onModal(std::function<void(Form&)> steps) {
    whenModalShows([steps = std::move(steps)](QWidget& modal) {
        auto* form = qobject_cast<Form*>(&modal);
        if (!form) {
            ADD_FAILURE() << "another modal window: " << modal.objectName().toStdString();
            modal.close();
            return;
        }
        steps(*form);
        if (form->isVisible())
            form->reject();
    });
}
