#pragma once
// The fixture of the report tests that fetch through the real application server: the consolidating unit TH01
// of 2025 with its user KT and its administrator QT, two blocks of three units (K1: DV1 to DV3, K2: DV4 to
// DV6), the catalogues the report forms' code boxes check, and forms of catalogue rows whose fetch goes
// through the server as the session's user.
#include "passwordhasher.h"
#include "pgconnection.h"
#include "qtapp.h"
#include "reportformtesting.h"
#include "reportlauncher.h"
#include "testappserver.h"
#include "twzmultiqueryclient.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ServerReportTest : public ::testing::Test {
protected:
    static constexpr const char* kUnit2 = "TH01";
    static constexpr int kYear = 2025;
    static constexpr const char* kPassword = "mật khẩu";
    static inline const std::set<int> kAllUnits = {1, 2, 3, 4, 5, 6};

    static std::string unitCode(int n) { return "DV" + std::to_string(n); }

    static std::unique_ptr<TWzKbmMemTable> codeCatalogue(std::vector<TWzKbmMemTable::RowValues> rows) {
        FieldDef code, name;
        code.name = "MA_HIEU";
        name.name = "TEN_HIEU";
        auto table = std::make_unique<TWzKbmMemTable>();
        table->LoadRows({code, name}, std::move(rows));
        return table;
    }

    // The unit, its users, blocks and subordinate units in the database and as the forms' catalogues.
    void SetUpUnits() {
        ensureQtApp();
        PgConnection admin(db_.superuserConninfo());
        admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq1, ten_cq2) VALUES ('TH01', 'Sở Tài chính', 'Phòng "
                   "Kế hoạch')");
        admin.exec("INSERT INTO kveth.users(ma_dv2, username, ho_ten, useradmin, pwhash) VALUES "
                   "('TH01', 'KT', 'Nguyễn Văn Lập', 0, $1), ('TH01', 'QT', 'Trần Quản Trị', 1, $1)",
                   {PasswordHasher::hash(kPassword)});
        admin.exec("INSERT INTO kveth.dmkhoi(ma_dv2, nam, ma_hieu, ten_hieu) VALUES "
                   "('TH01', 2025, 'K1', 'Khối giáo dục'), ('TH01', 2025, 'K2', 'Khối y tế')");
        std::vector<TWzKbmMemTable::RowValues> units;
        for (int u : kAllUnits) {
            const std::string name = "Đơn vị số " + std::to_string(u);
            admin.exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu, ma_khoi) VALUES ('TH01', "
                       "2025, $1, $2, $3)",
                       {unitCode(u), name, u <= 3 ? "K1" : "K2"});
            units.push_back({unitCode(u), name});
        }
        units_ = codeCatalogue(std::move(units));
        blocks_ = codeCatalogue({{"K1", "Khối giáo dục"}, {"K2", "Khối y tế"}});
    }

    // The server, once the test's rows are in.
    void StartServer() { app_ = std::make_unique<TestAppServer>(db_); }

    void grant(int rid) {
        PgConnection admin(db_.superuserConninfo());
        admin.exec("INSERT INTO kveth.ubaocao(ma_dv2, username, rid) VALUES ('TH01', 'KT', $1)",
                   {std::to_string(rid)});
    }

    // The session of KT or QT; the system variables are those of `sysvar_` and `sysvarInt_`.
    ReportSession session(bool administrator) const {
        ReportSession s;
        s.unit2 = kUnit2;
        s.year = kYear;
        s.userName = administrator ? "QT" : "KT";
        s.userFullName = administrator ? "Trần Quản Trị" : "Nguyễn Văn Lập";
        s.administrator = administrator;
        s.ten1 = "Sở Tài chính";
        s.ten2 = "Phòng Kế hoạch";
        s.sysvar = sysvar_;
        s.sysvarInt = sysvarInt_;
        return s;
    }

    // The shipped catalogue's row of `rid`.
    CatalogueRow catalogueRow(int rid) {
        PgConnection admin(db_.superuserConninfo());
        const PgResult r =
            admin.exec("SELECT rname, coalesce(rtitle, ''), coalesce(rtitle2, ''), coalesce(reporttmp, ''), "
                       "coalesce(reporttmp2, ''), coalesce(mau_bc, ''), coalesce(mau_so, '') "
                       "FROM kveth.baocao WHERE rid = $1",
                       {std::to_string(rid)});
        EXPECT_EQ(r.rows(), 1) << rid;
        CatalogueRow row;
        row.rid = rid;
        if (r.rows() == 1) {
            row.rname = QString::fromStdString(r.value(0, 0));
            row.rtitle = QString::fromStdString(r.value(0, 1));
            row.rtitle2 = QString::fromStdString(r.value(0, 2));
            row.reportTmp = QString::fromStdString(r.value(0, 3));
            row.reportTmp2 = QString::fromStdString(r.value(0, 4));
            row.mauBc = QString::fromStdString(r.value(0, 5));
            row.mauSo = QString::fromStdString(r.value(0, 6));
        }
        return row;
    }

    // The form the chooser opens for `row`; its fetch goes through the server as KT or QT.
    std::unique_ptr<ReportForm> form(int rid, bool administrator, const CatalogueRow& row,
                                     ReportForm::Catalogues catalogues = {}) {
        catalogues.units = units_.get();
        catalogues.blocks = blocks_.get();
        auto f = openReportForm(rid, session(administrator), catalogues, row);
        connection_ = app_->logOn(kUnit2, administrator ? "QT" : "KT", kPassword);
        f->Fetch = [this](const std::vector<TWzKbmMemTable*>& tables) {
            ++fetches_;
            TWzMultiQueryClient client;
            client.Client = connection_.get();
            return client.GetMultiQueryData(tables);
        };
        return f;
    }

    TestDatabase db_;
    std::unique_ptr<TestAppServer> app_;
    std::unique_ptr<AppServerConnection> connection_;
    std::unique_ptr<TWzKbmMemTable> units_, blocks_;
    std::function<QString(const QString&)> sysvar_ = [](const QString&) { return QString(); };
    std::function<int(const QString&)> sysvarInt_ = [](const QString&) { return 0; };
    int fetches_ = 0;
};
