/*
 * Tests the file service end to end: a real ApplicationServer with a FileService registered on it,
 * a test database and a temporary program folder, driven through TWzFileClient sessions. Files go
 * into the unit's own folder under BKRM. Backup writes a unit's rows as CSV entries of a ZIP
 * archive there, and restore, merge and table import load such files into the staging tables whose
 * names end in _exp. The fixture fills the database first, then starts the server, then logs on as
 * unit R's administrator. Tests check results over a separate superuser connection and straight on
 * the disk.
 */
#include "applicationserver.h"
#include "appserverconnection.h"
#include "csvheader.h"
#include "dataerror.h"
#include "fileservice.h"
#include "pgconnection.h"
#include "privatetempfolder.h"
#include "quickpasswordhash.h"
#include "remoteerror.h"
#include "testcluster.h"
#include "twzfileclient.h"
#include "ziparchive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <latch>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPassPhrase = "tệp-kiểm-thử";
// With kUnitQuota at 4 MB, exactly four files of this largest size, 1 MB, fill a unit's folder.
// The quota test counts on that and on the "4 MB" in the refusal.
constexpr std::size_t kMaxFileSize = 1u << 20;
constexpr std::uint64_t kUnitQuota = 4u << 20;

// The asset-management tables in a schema of their own: every table and its staging table share one shape.
std::string assetSchemaSql() {
    // Becomes a quoted list such as 'a', 'b' for the SQL array below. Taking the names from
    // archiveOrder() gives each table that is backed up both a source and a staging table.
    std::string names;
    for (const auto& t : AssetDataTransfer::archiveOrder())
        names += (names.empty() ? "'" : ", '") + t + "'";
    // R has R1 below it and R11 below that, X stands apart, and C1 and C2 are each other's parent.
    // Some rows are there to be left out of R's backup: bd_dat 11 points at asset 4, which is X's,
    // ctpn_d 21 has no ctpn_h row, and haomon 41 names asset 99, which ts_all lacks. The inserts
    // go by column order. The grant on all tables follows the loop because it covers just the
    // tables that exist when it runs.
    return R"(
        CREATE SCHEMA qlts;
        GRANT USAGE ON SCHEMA qlts TO zared4_app;
        CREATE TABLE qlts.dmdv (ma_dv2 varchar(30) PRIMARY KEY, ma_me varchar(30), ten_dv2 text);
        CREATE TABLE qlts.ts_all (id_ts bigint, ma_dv2 varchar(30));
        DO $$ DECLARE t text; BEGIN
            FOREACH t IN ARRAY ARRAY[)" +
           names + R"(] LOOP
                EXECUTE format('CREATE TABLE qlts.%I (id bigint, ma_dv2 varchar(30), id_ts bigint, ten text,
                                                      so_tien numeric(20,2))', t);
                EXECUTE format('CREATE TABLE qlts.%I (LIKE qlts.%I)', t || '_exp', t);
            END LOOP;
        END $$;
        GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA qlts TO zared4_app;
        INSERT INTO qlts.dmdv VALUES ('R', NULL, 'Sở gốc'), ('R1', 'R', 'Phòng con'), ('R11', 'R1', 'Tổ cháu'),
            ('X', NULL, 'Đơn vị khác'), ('O''N', NULL, 'Có nháy'), ('C1', 'C2', 'Vòng 1'), ('C2', 'C1', 'Vòng 2');
        INSERT INTO qlts.ts_dat VALUES
            (1, 'R', NULL, E'Đất "trụ sở", dòng một\ndòng hai', 1234567.89), (2, 'R1', NULL, 'Đất kho', NULL),
            (3, 'R11', NULL, 'Đất trạm', 0.01), (4, 'X', NULL, 'Đất khác', 5), (5, 'O''N', NULL, 'Nháy', 6),
            (6, 'C1', NULL, 'Vòng một', 7), (7, 'C2', NULL, 'Vòng hai', 8);
        INSERT INTO qlts.bd_dat VALUES (10, 'R', 1, 'Biến động', 1), (11, 'R', 4, 'Tài sản của X', 2),
            (12, 'X', 4, 'Của X', 3);
        INSERT INTO qlts.ctpn_h VALUES (20, 'R1', NULL, 'Phiếu nhập', NULL);
        INSERT INTO qlts.ctpn_d VALUES (20, 'R1', NULL, 'Dòng phiếu', 9), (21, 'R1', NULL, 'Dòng không phiếu', 9);
        INSERT INTO qlts.ts_all VALUES (1, 'R');
        INSERT INTO qlts.haomon VALUES (40, 'R', 1, 'Hao mòn', 10), (41, 'R', 99, 'Không tài sản', 11);
        INSERT INTO qlts.dmccdc VALUES (30, 'R', NULL, 'Công cụ', NULL);
        INSERT INTO qlts.dmdvts VALUES (50, 'R', NULL, 'Đơn vị tài sản', NULL);
        INSERT INTO qlts.dmdt1 VALUES (51, 'R11', NULL, 'Đối tượng', NULL);
    )";
}

class FileServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        PgConnection admin(db_.superuserConninfo());
        // The asset program's units log on here too: R and X with an administrator and a clerk each.
        admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq1, ten_cq2) VALUES ('R', 'BỘ A', 'SỞ B'), "
                   "('X', 'BỘ A', 'SỞ X'), ('O''N', 'BỘ A', 'Có nháy'), ('C1', 'BỘ A', 'Vòng')");
        // The number after the name is useradmin: KT is an administrator, NV a clerk. They share
        // one password hash, which is why logOn() needs no password argument.
        admin.exec("INSERT INTO kveth.users(ma_dv2, username, ho_ten, useradmin, pwhash) VALUES "
                   "('R', 'KT', 'Nguyễn Văn Kế', 1, $1), ('R', 'NV', 'Lê Văn Nhân', 0, $1), "
                   "('X', 'KT', 'Trần Văn Khác', 1, $1), ('X', 'NV', 'Lê Thị Khác', 0, $1), "
                   "('O''N', 'KT', 'Nháy', 1, $1), ('C1', 'KT', 'Vòng', 1, $1)",
                   {quickPasswordHash("đúng")});
        admin.exec(assetSchemaSql());
        // The tables and users must be in place before this, since the logon below already needs
        // them.
        startServer(kMaxFileSize, kUnitQuota);
        connection_.connect(endpoint());
        connection_.logon("R", "KT", "đúng");
    }

    void startServer(std::size_t maxFileSize, std::uint64_t unitQuota) {
        // Ends a running server before the next one is built; assigning over it would have both
        // alive for a moment on the same program folder.
        server_.reset();
        ApplicationServerOptions o;
        // Port 0 lets the system pick a free port, so test runs do not collide. endpoint() asks
        // the server for the real one.
        o.port = 0;
        o.passPhrase = kPassPhrase;
        o.databaseConninfo = db_.appConninfo();
        server_ = std::make_unique<ApplicationServer>(o);
        // Handlers are registered before start(), so no request can arrive without one. The
        // FileService object itself is a temporary that is gone after this statement.
        FileService(server_->pool(), {program_.path(), "qlts", maxFileSize, unitQuota})
            .registerWith(*server_);
        server_->start();
    }

    // Built anew on each call, because a second startServer() brings another port. Connections
    // made before that still belong to the old server.
    ServerEndpoint endpoint() const { return {"127.0.0.1", server_->port(), kPassPhrase}; }
    // Unit R's part of the work folder, which its sessions see as "BKRM".
    fs::path bkrm(const std::string& unit = "R") const { return fs::path(program_.path()) / "BKRM" / unit; }
    std::unique_ptr<AppServerConnection> logOn(const std::string& unit, const std::string& user) {
        auto c = std::make_unique<AppServerConnection>();
        c->connect(endpoint());
        c->logon(unit, user, "đúng");
        return c;
    }

    // Works as superuser on a connection of its own, so the application role's rights and the
    // server's pool play no part in what a test sees. A null or missing result becomes "", which
    // also lets it run statements that return nothing.
    std::string sql(const std::string& query) {
        PgConnection admin(db_.superuserConninfo());
        return admin.scalar(query).value_or("");
    }
    // The rows of a table as text, by id.
    std::string rows(const std::string& table, const std::string& where = "true") {
        // Over no rows string_agg gives null, which sql() turns into "", so comparing with ""
        // means the table is empty. Rows are compared whole, and a staging table matches its
        // source only if each column does.
        return sql("SELECT string_agg(t::text, ' | ' ORDER BY id) FROM qlts." + table + " t WHERE " + where);
    }

    // Gives the server's message, or a marker text if the call went through, so that comparing
    // with an expected refusal also fails when nothing was refused. Other exceptions pass through
    // and fail the test.
    static std::string remoteError(const std::function<void()>& f) {
        try {
            f();
        } catch (const RemoteError& e) {
            return e.what();
        }
        return "(không lỗi)";
    }

    // Members go in reverse order: the client and its connection first, then the server, and the
    // folder and database it works on last. files_ is built from connection_ and so has to come
    // after it.
    TestDatabase db_;
    PrivateTempFolder program_;
    std::unique_ptr<ApplicationServer> server_;
    AppServerConnection connection_;
    TWzFileClient files_{connection_};
};

// R and the two levels below it, as seeded in qlts.dmdv: the rows a backup or export by R should
// hold.
const std::string kSubtree = "ma_dv2 IN ('R', 'R1', 'R11')";

} // namespace

TEST(CsvHeaderTest, ReadsTheColumnNamesOfTheFirstRecord) {
    struct Case {
        std::string text;
        std::vector<std::string> names;
    };
    // Covers a CRLF line end, a leading UTF-8 byte order mark, a header without a line end, and
    // quoted names holding a comma, a doubled quote or a line break. The line break inside quotes
    // does not end the record.
    std::vector<Case> cases = {
        {"id,ma_dv2,ten\n1,A,x\n", {"id", "ma_dv2", "ten"}},
        {"id,ten\r\n", {"id", "ten"}},
        {"\xEF\xBB\xBFid", {"id"}},
        {"\"tên, có phẩy\",\"nháy \"\"kép\"\"\",\"hai\ndòng\"\nx",
         {"tên, có phẩy", "nháy \"kép\"", "hai\ndòng"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvHeader::parse(c.text), c.names) << c.text;
    // No text at all, an empty first record, an empty name in the middle, a quote left open, and a
    // trailing comma, which makes an empty last name.
    for (const char* bad : {"", "\n1,2", "id,,ten", "id,\"ten", "id,"})
        EXPECT_THROW(CsvHeader::parse(bad), DataError) << bad;
}

TEST_F(FileServiceTest, NothingRunsWithoutASession) {
    AppServerConnection anonymous;
    anonymous.connect(endpoint());
    for (WireOp op : {WireOp::FileList, WireOp::FileGet, WireOp::FilePut, WireOp::FileDelete, WireOp::Call,
                      WireOp::FileTableExport, WireOp::FileTableImport}) {
        // An empty request is enough, as the refusal for want of a session has to come before its
        // content matters.
        EXPECT_EQ(remoteError([&] { anonymous.call(op, "", std::chrono::seconds(10)); }),
                  "Chưa đăng nhập hệ thống")
            << wireOpName(op);
    }
    TWzFileClient client(anonymous);
    EXPECT_EQ(remoteError([&] { client.backup("R"); }), "Chưa đăng nhập hệ thống");
    // The parent of R's folder is BKRM itself. It exists but holds no unit folder yet: neither the
    // logon in SetUp nor the refused calls have made one.
    EXPECT_TRUE(fs::is_empty(bkrm().parent_path()));
}

TEST_F(FileServiceTest, PathsOutsideTheWorkFolderAreRefused) {
    PrivateTempFolder outside;
    std::ofstream(outside.file("bimat.txt")) << "bí mật";
    // Called for its side effect: a unit's folder appears with its first use, and the links below
    // need it to exist.
    files_.list();
    fs::create_directory_symlink(outside.path(), bkrm() / "thoat");
    fs::create_symlink(outside.file("bimat.txt"), bkrm() / "lienket");
    // Absolute paths, paths that climb out (also behind a BKRM prefix), a drive and a network
    // share, and last the links made above. The links lie inside the folder, so a check on the
    // path's text alone would let them through.
    for (const std::string path : {"/etc/passwd", "../bimat.txt", "a/../../x", "BKRM/../x", "C:\\Windows\\x",
                                   "\\\\may\\chia\\x", "thoat/bimat.txt", "thoat", "lienket"}) {
        auto refused = [&](const std::function<void()>& f) {
            EXPECT_TRUE(remoteError(f).starts_with("Đường dẫn không hợp lệ hoặc nằm ngoài thư mục BKRM"))
                << path;
        };
        refused([&] { files_.list(path); });
        refused([&] { files_.get(path); });
        refused([&] { files_.put(path, "ghi đè"); });
        refused([&] { files_.remove(path); });
        refused([&] { files_.importTable(path, "ts_dat"); });
    }
    // Read past the server, to show that the put and remove calls did not reach the file through
    // the links.
    std::ifstream in(outside.file("bimat.txt"));
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "bí mật");
}

TEST_F(FileServiceTest, FilesAreWrittenListedReadAndDeletedInsideTheWorkFolder) {
    // The length is given so that the string runs on past the NUL, where one made from the bare
    // literal would end. Contents have to survive as bytes, not as text.
    std::string content("Báo cáo\0nhị phân", 20);
    files_.put("a.txt", content);
    files_.put("BKRM\\b.txt", "cũ"); // the form the server hands paths back in
    // Same file as the line above under its other spelling, so it is overwritten and the list
    // shows two entries, not three.
    files_.put("b.txt", "mới");
    auto entries = files_.list();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "a.txt");
    EXPECT_EQ(entries[0].size, content.size());
    EXPECT_FALSE(entries[0].folder);
    EXPECT_GT(entries[0].modified, 1600000000);
    EXPECT_EQ(files_.get("a.txt"), content);
    EXPECT_EQ(files_.get("./b.txt"), "mới");

    EXPECT_EQ(remoteError([&] { files_.put("khongco/c.txt", "x"); }), "Không có thư mục BKRM\\khongco");
    // One byte over the limit. The quota test stores files of exactly kMaxFileSize, so the limit
    // itself is still allowed.
    EXPECT_EQ(remoteError([&] { files_.put("lon.txt", std::string(kMaxFileSize + 1, 'x')); }),
              "Tệp BKRM\\lon.txt lớn quá giới hạn của máy chủ");
    EXPECT_EQ(remoteError([&] { files_.get("khongco.txt"); }), "Không có tệp BKRM\\khongco.txt");
    // The empty path means the unit's BKRM folder itself, which can be listed but not deleted.
    EXPECT_EQ(remoteError([&] { files_.remove(""); }), "Không được xóa thư mục BKRM");

    files_.remove("a.txt");
    EXPECT_EQ(remoteError([&] { files_.remove("a.txt"); }), "Không có tệp BKRM\\a.txt");
    ASSERT_EQ(files_.list().size(), 1u);
    EXPECT_EQ(files_.list()[0].name, "b.txt");
}

TEST_F(FileServiceTest, BackupZipsTheUnitAndTheUnitsBelowIt) {
    auto backup = files_.callFunction("backup", {"R"}); // the name in any case

    ASSERT_TRUE(backup.result.starts_with("BKRM\\")) << backup.result;
    // Skips the five characters of "BKRM\" to get at the work folder's name. Other tests cut it
    // out the same way.
    auto folder = backup.result.substr(5, BkrmFolder::kWorkFolderNameLength);
    EXPECT_EQ(backup.result, "BKRM\\" + folder + "\\TSQMR2R.Z");
    EXPECT_TRUE(std::all_of(folder.begin(), folder.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
    // Only the archive stays in the work folder, and it is the bytes handed back.
    auto left = files_.list(folder);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "TSQMR2R.Z");
    EXPECT_EQ(files_.get(backup.result), backup.data);

    // Deflate (method 8): libzip does not write LZMA.
    ASSERT_GT(backup.data.size(), 10u);
    EXPECT_EQ(backup.data.substr(0, 4), "PK\x03\x04");
    // In a ZIP local file header the compression method starts at byte 8, low byte first. The cast
    // keeps a signed char from distorting the comparison.
    EXPECT_EQ(static_cast<unsigned char>(backup.data[8]), 8);
    auto archive = ZipArchive::openForReading((bkrm() / folder / "TSQMR2R.Z").string());
    // One entry for each table, in archive order, so tables without rows for R are expected as
    // well.
    std::vector<std::string> expected;
    for (const auto& t : AssetDataTransfer::archiveOrder())
        expected.push_back(t + ".bk");
    EXPECT_EQ(archive.entryNames(), expected);

    auto tsDat = archive.readEntry("ts_dat.bk");
    EXPECT_TRUE(tsDat.starts_with("id,ma_dv2,id_ts,ten,so_tien\n")) << tsDat;
    // Follows CSV quoting: a field with quotes, a comma or a line break is put in quotes and its
    // inner quotes are doubled. A null, such as id_ts, is an empty field.
    EXPECT_NE(tsDat.find("\"Đất \"\"trụ sở\"\", dòng một\ndòng hai\",1234567.89"), std::string::npos)
        << tsDat;
    EXPECT_NE(tsDat.find("3,R11,,Đất trạm,0.01"), std::string::npos);
    EXPECT_EQ(tsDat.find("Đất khác"), std::string::npos);
    // Of three rows one is left: 11 is R's own but hangs on X's asset, and 12 belongs to X. The
    // amount 1 comes out as 1.00 because the column is numeric(20,2).
    EXPECT_EQ(archive.readEntry("bd_dat.bk"), "id,ma_dv2,id_ts,ten,so_tien\n10,R,1,Biến động,1.00\n");
    EXPECT_EQ(archive.readEntry("ctpn_d.bk"), "id,ma_dv2,id_ts,ten,so_tien\n20,R1,,Dòng phiếu,9.00\n");
    EXPECT_EQ(archive.readEntry("haomon.bk"), "id,ma_dv2,id_ts,ten,so_tien\n40,R,1,Hao mòn,10.00\n");
}

TEST_F(FileServiceTest, RestoreLoadsABackupIntoTheStagingTables) {
    auto backup = files_.backup("R");
    // Kept as a second copy because the restore below deletes the archive it reads.
    files_.put("nhan.Z", backup.data);

    // With false the dmccdc table is left out, as its empty staging table shows; the second
    // restore passes "1" and loads it. The answer "1" means success.
    EXPECT_EQ(files_.restore(backup.result, false), "1");
    EXPECT_EQ(rows("ts_dat_exp"), rows("ts_dat", kSubtree));
    EXPECT_EQ(rows("bd_dat_exp"), rows("bd_dat", "id = 10"));
    EXPECT_EQ(rows("ctpn_d_exp"), rows("ctpn_d", "id = 20"));
    EXPECT_EQ(rows("dmccdc_exp"), "");
    EXPECT_FALSE(
        fs::exists(bkrm() / backup.result.substr(5, BkrmFolder::kWorkFolderNameLength) / "TSQMR2R.Z"));

    // Emptied so that the rows found after the second restore can only come from that one.
    sql("TRUNCATE qlts.ts_dat_exp");
    EXPECT_EQ(files_.callFunction("Restore", {"nhan.Z", "1"}).result, "1");
    EXPECT_EQ(rows("ts_dat_exp"), rows("ts_dat", kSubtree));
    EXPECT_EQ(rows("dmccdc_exp"), rows("dmccdc"));
    // The archive and the work folders are gone; the backup's own folder is left empty.
    auto left = files_.list();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].folder);
    EXPECT_TRUE(files_.list(left[0].name).empty());
}

TEST_F(FileServiceTest, RestoreOfWhatIsNoBackupAnswersZero) {
    // A file that is not there and a path outside the folder get the same answer, "0", where the
    // plain file calls would raise an error.
    for (const std::string path : {"khongco.Z", "../ngoai.Z", "/etc/passwd"})
        EXPECT_EQ(files_.restore(path, true), "0") << path;
    EXPECT_TRUE(files_.list().empty());

    PrivateTempFolder scratch;
    auto other = ZipArchive::create(scratch.file("khac.zip"));
    // A sound ZIP file with one entry for a known table, so it is refused for not being a whole
    // backup rather than for being unreadable.
    other.addData("dmpb.bk", "id\n1\n");
    other.commit();
    std::ifstream in(scratch.file("khac.zip"), std::ios::binary);
    files_.put("khac.Z", std::string((std::istreambuf_iterator<char>(in)), {}));
    EXPECT_EQ(files_.restore("khac.Z", false), "0");
    // The uploaded archive is deleted although nothing was loaded from it.
    EXPECT_TRUE(files_.list().empty());
    EXPECT_EQ(rows("dmpb_exp"), "");

    files_.put("hong.Z", "không phải tệp nén");
    // The failure comes back as the function's result and not as a remote error, so callers have
    // to compare the result with "1".
    EXPECT_EQ(files_.restore("hong.Z", false), "Tệp nén bị hỏng hoặc không phải tệp ZIP: BKRM\\hong.Z");
}

TEST_F(FileServiceTest, MergeStopsAtTheFirstFailingTableAndKeepsWhatWasLoaded) {
    auto backup = files_.backup("R");
    sql("ALTER TABLE qlts.dmdt2_exp DROP COLUMN ten"); // dmdt2 is the third table it loads
    EXPECT_EQ(files_.callFunction("GhepDL", {backup.result}).result,
              "column \"ten\" of relation \"dmdt2_exp\" does not exist");
    // Tables loaded before the failure keep their rows, so the merge is not one transaction.
    // ts_dat comes later in the order and stays empty.
    EXPECT_EQ(rows("dmdvts_exp"), rows("dmdvts"));
    EXPECT_EQ(rows("dmdt1_exp"), rows("dmdt1"));
    EXPECT_EQ(rows("ts_dat_exp"), "");
    // The archive is used up even by a merge that fails, leaving its work folder empty.
    EXPECT_EQ(files_.list(backup.result.substr(5, BkrmFolder::kWorkFolderNameLength)).size(), 0u);
}

TEST_F(FileServiceTest, TableExportAndImportRoundTripThroughCopy) {
    auto path = files_.exportTable("ts_dat", "R");
    EXPECT_TRUE(path.ends_with("\\ts_dat.bk")) << path;
    // Three rows: ids 1, 2 and 3, of R, R1 and R11.
    EXPECT_EQ(files_.importTable(path, "ts_dat"), 3u);
    EXPECT_EQ(rows("ts_dat_exp"), rows("ts_dat", kSubtree));

    // A unit code is a value, quoted; a unit that is its own ancestor does not loop.
    auto quotedUnit = logOn("O'N", "KT");
    TWzFileClient quotedFiles(*quotedUnit);
    auto quoted = quotedFiles.get(quotedFiles.exportTable("ts_dat", "O'N"));
    EXPECT_EQ(quoted, "id,ma_dv2,id_ts,ten,so_tien\n5,O'N,,Nháy,6.00\n");
    auto cycleUnit = logOn("C1", "KT");
    TWzFileClient cycleFiles(*cycleUnit);
    auto cycle = cycleFiles.get(cycleFiles.exportTable("ts_dat", "C1"));
    // C2 counts as below C1 and C1 as below C2, so a walk down the tree comes back to its start.
    // It has to stop there and give each unit's row once.
    EXPECT_EQ(cycle, "id,ma_dv2,id_ts,ten,so_tien\n6,C1,,Vòng một,7.00\n7,C2,,Vòng hai,8.00\n");
}

TEST_F(FileServiceTest, RequestTextNeverBecomesSql) {
    // The header's second name is quoted and holds a doubled quote. Unquoted it reads ten") FROM
    // STDIN; DROP TABLE and so on, which would close the column list if it were pasted into the
    // COPY statement as it stands.
    files_.put("doc.bk", "id,\"ten\"\") FROM STDIN; DROP TABLE qlts.ts_dat; --\"\n1,x\n");
    // The database complains about one column with that whole odd name, which shows that it
    // arrived as an identifier. The seven seeded rows are still there afterwards.
    EXPECT_EQ(
        remoteError([&] { files_.importTable("doc.bk", "ts_dat"); }),
        "column \"ten\") FROM STDIN; DROP TABLE qlts.ts_dat; --\" of relation \"ts_dat_exp\" does not exist");
    EXPECT_EQ(sql("SELECT count(*) FROM qlts.ts_dat"), "7");

    EXPECT_EQ(remoteError([&] { files_.importTable("doc.bk", "pg_authid"); }),
              "Bảng pg_authid không thuộc các bảng được sao lưu");
    EXPECT_EQ(remoteError([&] { files_.exportTable("ts_dat; DROP TABLE qlts.ts_dat", "R"); }),
              "Bảng ts_dat; DROP TABLE qlts.ts_dat không thuộc các bảng được sao lưu");
    // Refused by comparison with the session's own unit, so a path, a backslash and another real
    // unit give the same message.
    for (const std::string unit : {"../R", "a\\b", "X"})
        EXPECT_EQ(remoteError([&] { files_.backup(unit); }), "Chỉ được làm việc với dữ liệu của đơn vị R");
    EXPECT_EQ(remoteError([&] { files_.callFunction("XOA", {}); }), "Máy chủ không có hàm XOA");
    EXPECT_EQ(remoteError([&] {
                  files_.callFunction("RESTORE", {"x.Z", "một"});
              }),
              "Tham số thứ 2 của hàm RESTORE phải là số nguyên: một");
    EXPECT_EQ(remoteError([&] { files_.callFunction("BACKUP", {}); }), "Hàm BACKUP cần 1 tham số");
}

TEST_F(FileServiceTest, AUnitReachesOnlyItsOwnFilesAndDataAndOnlyItsAdministratorRunsTheFunctions) {
    // Both columns are added to the staging table as well, so that their absence from the files
    // below comes from the export and not from a difference between the two tables.
    sql("ALTER TABLE qlts.users ADD COLUMN matkhau text; ALTER TABLE qlts.users ADD COLUMN hmd5 text; "
        "ALTER TABLE qlts.users_exp ADD COLUMN matkhau text; ALTER TABLE qlts.users_exp ADD COLUMN hmd5 "
        "text; "
        "INSERT INTO qlts.users VALUES (60, 'R', NULL, 'KT', NULL, 'bí mật', "
        "'c4ca4238a0b923820dcc509a6f75849b')");
    // An empty unit code stands for the session's own unit, as the R in the archive's name shows.
    auto backup = files_.backup("");
    const auto stored = bkrm() / backup.result.substr(5, BkrmFolder::kWorkFolderNameLength) / "TSQMR2R.Z";
    auto archive = ZipArchive::openForReading(stored.string());
    EXPECT_EQ(archive.readEntry("users.bk"), "id,ma_dv2,id_ts,ten,so_tien\n60,R,,KT,\n");
    EXPECT_EQ(files_.get(files_.exportTable("users", "R")), "id,ma_dv2,id_ts,ten,so_tien\n60,R,,KT,\n");

    // The administrator of X: nothing of R's is there to list, read, load or delete.
    auto other = logOn("X", "KT");
    TWzFileClient otherFiles(*other);
    EXPECT_TRUE(otherFiles.list().empty());
    // X gets the message for a file that does not exist, in the same words as for a mistyped name,
    // and so learns nothing about R's folder.
    EXPECT_EQ(remoteError([&] { otherFiles.get(backup.result); }), "Không có tệp " + backup.result);
    EXPECT_NE(remoteError([&] { otherFiles.remove(backup.result); }), "(không lỗi)");
    EXPECT_EQ(otherFiles.restore(backup.result, true), "0");
    EXPECT_EQ(
        otherFiles.merge("../R/" + backup.result.substr(5, BkrmFolder::kWorkFolderNameLength) + "/TSQMR2R.Z"),
        "0");
    EXPECT_TRUE(fs::exists(stored));
    EXPECT_EQ(remoteError([&] { otherFiles.backup("R"); }), "Chỉ được làm việc với dữ liệu của đơn vị X");
    EXPECT_EQ(remoteError([&] { otherFiles.exportTable("users", "R"); }),
              "Chỉ được làm việc với dữ liệu của đơn vị X");
    EXPECT_EQ(files_.get(backup.result), backup.data);
    // R's rows brought in by X's administrator load nothing.
    otherFiles.put("cua_R.Z", backup.data);
    // The archive itself is a valid backup, so the unit codes in its rows have to be checked as
    // well. It stops at the first entry with rows of R.
    EXPECT_EQ(otherFiles.merge("cua_R.Z"), "Tệp dmdvts.bk có dữ liệu của đơn vị \"R\" không thuộc đơn vị X");
    otherFiles.put("ts_dat.bk", "id,ma_dv2,ten\n70,X,Của X\n71,R,Của R\n");
    // Row 70 is X's own, yet one foreign row refuses the whole file and nothing is loaded. The
    // same file without row 71 goes through below.
    EXPECT_EQ(remoteError([&] { otherFiles.importTable("ts_dat.bk", "ts_dat"); }),
              "Tệp ts_dat.bk có dữ liệu của đơn vị \"R\" không thuộc đơn vị X");
    EXPECT_EQ(rows("dmdvts_exp") + rows("ts_dat_exp"), "");
    otherFiles.put("ts_dat.bk", "id,ma_dv2,ten\n70,X,Của X\n");
    EXPECT_EQ(otherFiles.importTable("ts_dat.bk", "ts_dat"), 1u);
    // Clears X's row, so that the empty table at the end of the test speaks for the clerk's
    // refused calls alone.
    sql("TRUNCATE qlts.ts_dat_exp");

    // A clerk of R may move files but not run the functions, nor see, read, change or delete what they left.
    auto clerk = logOn("R", "NV");
    TWzFileClient clerkFiles(*clerk);
    const std::string adminOnly = "Chỉ người quản trị hệ thống được dùng chức năng này";
    clerkFiles.put("cua_nhan_vien.txt", "của tôi");
    // R's folder also holds the work folders of the backup and the export by now. The clerk's list
    // leaves them out.
    ASSERT_EQ(clerkFiles.list().size(), 1u);
    EXPECT_EQ(clerkFiles.list()[0].name, "cua_nhan_vien.txt");
    EXPECT_EQ(clerkFiles.get("cua_nhan_vien.txt"), "của tôi");
    // Cuts off the file name and keeps the folder, to try the folder itself as well as the archive
    // in it.
    const std::string work = backup.result.substr(0, backup.result.rfind('\\'));
    EXPECT_EQ(remoteError([&] { clerkFiles.get(backup.result); }), adminOnly);
    EXPECT_EQ(remoteError([&] { clerkFiles.list(work); }), adminOnly);
    EXPECT_EQ(remoteError([&] { clerkFiles.put(work + "\\TSQMR2R.Z", "đổi"); }), adminOnly);
    EXPECT_EQ(remoteError([&] { clerkFiles.remove(backup.result); }), adminOnly);
    EXPECT_EQ(remoteError([&] { clerkFiles.remove(work); }), adminOnly);
    EXPECT_EQ(files_.get(backup.result), backup.data);
    // The backup's work folder, the one from the users export, and the clerk's file.
    EXPECT_EQ(files_.list().size(), 3u) << "the administrator sees everything";
    EXPECT_EQ(remoteError([&] { clerkFiles.backup("R"); }), adminOnly);
    EXPECT_EQ(remoteError([&] { clerkFiles.restore(backup.result, false); }), adminOnly);
    EXPECT_EQ(remoteError([&] { clerkFiles.merge(backup.result); }), adminOnly);
    EXPECT_EQ(remoteError([&] { clerkFiles.exportTable("ts_dat", "R"); }), adminOnly);
    EXPECT_EQ(remoteError([&] { clerkFiles.importTable(backup.result, "ts_dat"); }), adminOnly);
    EXPECT_EQ(rows("ts_dat_exp"), "");
}

TEST_F(FileServiceTest, AUnitsFolderHasAQuotaOldWorkFoldersGoAndBadNamesAreRefused) {
    const std::string mega(kMaxFileSize, 'x');
    for (int i = 0; i < 4; ++i)
        files_.put("t" + std::to_string(i), mega);
    EXPECT_NE(remoteError([&] { files_.put("t4", mega); }).find("đã dùng hết dung lượng cho phép (4 MB)"),
              std::string::npos);
    // Archives the server writes count towards the quota just like uploads.
    EXPECT_NE(remoteError([&] { files_.backup("R"); }).find("đã dùng hết dung lượng"), std::string::npos);
    EXPECT_FALSE(fs::exists(bkrm() / "t4"));
    auto other = logOn("X", "KT");
    EXPECT_NO_THROW(TWzFileClient(*other).put("t4", mega)); // each unit has its own
    // Makes room again, or the backup below would be refused for the quota.
    for (int i = 0; i < 4; ++i)
        files_.remove("t" + std::to_string(i));

    // Work folders outlive neither their age nor a restart of the server.
    auto backup = files_.backup("R");
    const auto work = bkrm() / backup.result.substr(5, BkrmFolder::kWorkFolderNameLength);
    // Set back 25 hours, past the age a work folder may reach. The plain list call that follows is
    // what clears it away.
    fs::last_write_time(work, fs::file_time_type::clock::now() - std::chrono::hours(25));
    files_.list();
    EXPECT_FALSE(fs::exists(work));
    // Has the form of a work folder's name, capital letters only, while GiuLai does not. Both are
    // new, so age plays no part in what happens to them.
    fs::create_directory(bkrm("X") / "ABCDEFGHIJ");
    fs::create_directory(bkrm("X") / "GiuLai");
    // Building the service is enough to clear left-over work folders; it need not be registered
    // with a server.
    FileService(server_->pool(), {program_.path(), "qlts"});
    EXPECT_FALSE(fs::exists(bkrm("X") / "ABCDEFGHIJ"));
    EXPECT_TRUE(fs::exists(bkrm("X") / "GiuLai"));

    // A line feed, a carriage return, an escape sequence, bytes that are not UTF-8, and a control
    // character in valid UTF-8 (U+0085).
    for (const std::string name : {"a\nb.txt", "a\rb", "x\x1b[2J", "\xff\xfe.txt", "b\xc2\x85"}) {
        EXPECT_TRUE(remoteError([&] {
                        files_.put(name, "x");
                    }).starts_with("Tên tệp hoặc thư mục có ký tự không hợp lệ"))
            << name;
    }
    EXPECT_NO_THROW(files_.put("Báo cáo năm.txt", "x"));

    // Messages name the unit's "BKRM", never where it lies on the server.
    BkrmFolder top(program_.path());
    BkrmFolder unit = top.forUnit("O'N");
    // The apostrophe is written as its hexadecimal code, 27, behind a percent sign.
    EXPECT_EQ(BkrmFolder::unitFolderName("O'N"), "O%27N");
    EXPECT_EQ(unit.hideServerPath("Không ghi được " + unit.root().string() + "/A/b: No space left on device"),
              "Không ghi được BKRM/A/b: No space left on device");
}

TEST_F(FileServiceTest, AUnitWhoseCodeLooksLikeAWorkFolderKeepsItsFolderAcrossRestarts) {
    BkrmFolder top(program_.path());
    // The unit code is ten capital letters, like a work folder's name, so its folder can be told
    // from one only by lying at the top level.
    BkrmFolder unit = top.forUnit("QWERTYUIOP");
    unit.writeFile(unit.resolve("so_lieu.txt"), "giữ lại");
    fs::create_directory(unit.root() / "ABCDEFGHIJ");
    // Done last, because creating entries in the folder would set its time to now again.
    fs::last_write_time(unit.root(), fs::file_time_type::clock::now() - std::chrono::hours(48));

    FileService(server_->pool(), {program_.path(), "qlts"}); // what a start of the server does

    EXPECT_EQ(unit.readFile(unit.resolve("so_lieu.txt"), 100), "giữ lại");
    EXPECT_FALSE(fs::exists(unit.root() / "ABCDEFGHIJ")) << "its own work folders still go";
}

TEST_F(FileServiceTest, UploadsAtOnceCannotTogetherPassTheQuota) {
    // Room for two of the uploads: however they interleave, the others are refused. As many uploads as one
    // user may have running at once, so that none is refused for that instead.
    constexpr std::size_t kUpload = 8u << 20;
    // Two uploads make 16 MB and fit; a third would make 24 MB and pass the 20 MB.
    constexpr std::uint64_t kQuota = 20u << 20;
    const int uploadCount = static_cast<int>(ServingLimits().streamsPerUser);
    // Replaces the server from SetUp, so connection_ and files_ are of no use from here on and the
    // test logs on anew.
    startServer(kUpload, kQuota);
    const std::string content(kUpload, 'x');
    std::vector<std::unique_ptr<AppServerConnection>> connections;
    // Each thread gets a session of its own, logged on beforehand, so that only the uploads
    // themselves run at the same time.
    for (int i = 0; i < uploadCount; ++i)
        connections.push_back(logOn("R", "KT"));
    std::atomic<int> stored{0};
    std::latch ready(uploadCount);
    std::vector<std::thread> uploads;
    for (int i = 0; i < uploadCount; ++i) {
        // The index is captured by value because the loop changes it; the rest is captured by
        // reference and outlives the threads, which are joined below.
        uploads.emplace_back([&, i] {
            ready.arrive_and_wait(); // all at once
            try {
                TWzFileClient(*connections[i]).put("t" + std::to_string(i), content);
                ++stored;
            } catch (const RemoteError& e) {
                // A refusal for any reason other than the quota fails the test, so the count below
                // cannot come out right by accident.
                EXPECT_NE(std::string(e.what()).find("đã dùng hết dung lượng cho phép (20 MB)"),
                          std::string::npos)
                    << e.what();
            }
        });
    }
    for (auto& upload : uploads)
        upload.join();
    EXPECT_EQ(stored, 2);
    // Measures what lies on the disk, so that leftovers of the refused uploads would count too.
    EXPECT_LE(BkrmFolder(program_.path()).forUnit("R").usage(), kQuota);
}
