/*
 * Checks which reports a user is offered, through the whole path: rows are written straight into
 * the database, the unit's server is started, and each check logs on over a real connection,
 * prepares the data set and opens it. Only the report ids are compared, in the order the server
 * returns them.
 */
#include "appserverconnection.h"
#include "reportlist.h"
#include "sessiontestsupport.h"

#include <gtest/gtest.h>

namespace {

// Reports of two groups, one not in use, and users with and without report rights (one name holding an
// apostrophe).
class ReportListTest : public ::testing::Test {
protected:
    void SetUp() override {
        PgConnection admin(unit_.db.superuserConninfo());
        // Both users share one hash, passed as $1. The doubled apostrophe is SQL quoting for a
        // single one, so the user logs on with one.
        admin.exec("INSERT INTO kveth.users(ma_dv2, username, useradmin, dev, pwhash) VALUES "
                   "('DV1', 'NV', 0, 0, $1), ('DV1', 'O''NEIL', 0, 0, $1)",
                   {PasswordHasher::hash("mật")});
        // Each row tests one filter: 3 is not in use, 4 belongs to another pid, and 2 has the dv
        // value that the units-only list leaves out.
        admin.exec("INSERT INTO kveth.baocao(rid, pid, rname, used, dv) VALUES (1, 30, 'B01', 1, 1), "
                   "(2, 30, 'B02', 1, 2), (3, 30, 'B03', 0, 1), (4, 40, 'B04', 1, 3), (5, 30, 'B05', 1, 3)");
        admin.exec("INSERT INTO kveth.ubaocao(ma_dv2, username, rid) VALUES ('DV1', 'O''NEIL', 1), "
                   "('DV1', 'O''NEIL', 2), ('DV2', 'NV', 1)");
        unit_.start();
    }

    std::vector<std::int64_t> offered(const QString& user, const std::string& password, int pid,
                                      bool unitsOnly) {
        AppServerConnection connection;
        connection.connect({"127.0.0.1", unit_.port(), kPassPhrase});
        const auto session = connection.logon("DV1", user.toStdString(), password);
        TWzKbmMemTable reports;
        // Must come before open, since it sets up what the data set asks for. Administrators and
        // developers are passed as one flag.
        ReportList::Prepare(reports, pid, unitsOnly, session.admin || session.dev, "DV1", user);
        connection.open(reports);
        std::vector<std::int64_t> rids;
        for (int i = 0; i < reports.RecordCount(); ++i)
            rids.push_back(reports.RowAt(i).value("rid").asInt());
        return rids;
    }

    // Members are built in this order and destroyed in reverse, so the folder exists before the
    // server and outlasts it.
    ProgramFolder folder_;
    UnitServer unit_;
};

TEST_F(ReportListTest, AdministratorsSeeEveryReportInUseOthersTheirGrants) {
    using Rids = std::vector<std::int64_t>;
    // Without a grant this user gets 1, 2 and 5; units only drops 2. The user with the apostrophe
    // is granted 1 and 2, so 5 is missing there.
    EXPECT_EQ(offered("KT", "đúng", ReportList::kCircular24, false), Rids({1, 2, 5}));
    EXPECT_EQ(offered("KT", "đúng", ReportList::kCircular24, true), Rids({1, 5}));
    EXPECT_EQ(offered("O'NEIL", "mật", ReportList::kCircular24, false), Rids({1, 2}));
    EXPECT_EQ(offered("O'NEIL", "mật", ReportList::kCircular24, true), Rids({1}));
    EXPECT_EQ(offered("O'NEIL", "mật", ReportList::kCircular108Units, false), Rids());
    // A grant of another unit is none here.
    EXPECT_EQ(offered("NV", "mật", ReportList::kCircular24, false), Rids());
}

} // namespace
