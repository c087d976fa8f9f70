/*
 * Exports a unit's financial reports from the database for the treasury and checks the XML, the
 * encrypted TKT file and the TKT-standard XML it writes. The fixture seeds a few figures, points
 * the program to a private copy of the data folder and replaces the question for a reason by a
 * stored answer. Pressing the accept button then checks the boxes, builds the reports in a fixed
 * order, runs the balance rules and saves the files. The tests change one condition each:
 * incomplete boxes, warnings, errors, developer mode, a missing phrase, a server error or a folder
 * that can't be written.
 */
#include "cataloguesession.h"
#include "tchepxmlthform.h"
#include "tktcipher.h"
#include "tktdatafolder.h"
#include "tktfile.h"
#include "tktjson.h"
#include "treasurylinecodes.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// SetUp stores this phrase in the settings, and the export test uses it again to decrypt the
// written file.
constexpr const char* kTktPhrase = "0123456789abcdefghijABCDEFGHIJ!@#$%^&*()";

// The shipped data with the TKT templates of the C08 assets section filled in for lines 431 and 434, so
// that the TKT-standard XML carries cells the export writes.
fs::path dataFolderWithC08Templates(const fs::path& folder) {
    // Must be called before the environment variable is redirected, since root() has to give the
    // shipped folder here and not the copy being made.
    const fs::path shipped = TktDataFolder::root();
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(shipped / "tkt", folder / "tkt", fs::copy_options::recursive);
    fs::copy(shipped / "treasury", folder / "treasury", fs::copy_options::recursive);

    TktJson sheets = LoadJsonFile(folder / "tkt" / "tmbctcth_108.json");
    for (const char* line : {"431", "434"}) {
        // An existing row serves as the model so that the new one has all the fields a template
        // row needs; only those that name its place are changed.
        TktJson row = sheets["1$1"]["100"];
        row["bang"] = "7";
        row["ctId"] = line;
        row["c2"] = line;
        row["x0"] = std::string("CT") + line + "_N0:N0";
        row["xmlTag"] = "BCTC_C03_TSCDDT";
        // 7$3 is the sheet that the shipped map ties to BCTC_C03_TSCDDT, so sheet and xmlTag have
        // to agree.
        sheets["7$3"][line] = row;
    }
    TktFile::writeText(folder / "tkt" / "tmbctcth_108.json", sheets.dump(1));
    TktJson sections = LoadJsonFile(folder / "tkt" / "tkttemplate_108.json");
    // Taken by reference so that the edit reaches the document. The section's list becomes exactly
    // these two cells, which is why the export test later counts two.
    for (TktJson& section : sections["sections"])
        if (section["tag"] == "BCTC_C03_TSCDDT")
            section["el"] = TktJson::array({"CT431_N0", "CT434_N0"});
    TktFile::writeText(folder / "tkt" / "tkttemplate_108.json", sections.dump(1));
    return folder;
}

// Elements of `section` that begin with "CT", name to text.
std::map<std::string, std::string> cellsOf(const pugi::xml_node& root, const char* section) {
    // Looks at direct children of each matching section, at any depth of the document. When a name
    // occurs more than once, the last text is kept.
    std::map<std::string, std::string> cells;
    for (const pugi::xpath_node& s : root.select_nodes((std::string("//") + section).c_str()))
        for (pugi::xml_node cell : s.node().children())
            if (std::string(cell.name()).rfind("CT", 0) == 0)
                cells[cell.name()] = cell.text().get();
    return cells;
}

class TreasuryExportTest : public CatalogueSession {
protected:
    void seed() override {
        // There is no TEN_NLB among these variables, so the preparer's box can only be filled from
        // the user's name. The first parameter of each statement is the year.
        exec("INSERT INTO kveth.sysvar(ma_dv2, nam, varname, vartype, varvalue) VALUES "
             "('DV1', $1::int, 'MA_DBHC', 'S', '01234'), ('DV1', $1::int, 'MCHUONG_BC', 'S', '422'), "
             "('DV1', $1::int, 'TEN_KTT', 'S', 'Lê Văn C')");
        exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu) VALUES ('DV1', $1::int, 'U1', 'Trường "
             "A')");
        exec("INSERT INTO kveth.b0tc(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, so_dau, so_cuoi, cot1, "
             "tong_cong) VALUES "
             "('DV1', $1::int, 0, 'U1', 'C08', '431', 3, 7, NULL, NULL), "
             "('DV1', $1::int, 0, 'U1', 'C08', '434', 3, 7, NULL, NULL), "
             "('DV1', $1::int, 0, 'U1', 'B04ATC', '3101010', NULL, NULL, 1.5, 2.49)");
    }
    void SetUp() override {
        // The copy is made first, while root() still gives the shipped data, and the variable is
        // set next, so session and form already start with the redirected folder.
        data_ =
            dataFolderWithC08Templates(fs::path(folder_.statePath().toStdString()).parent_path() / "data");
        setenv(TktDataFolder::kEnvironment, data_.c_str(), 1);
        CatalogueSession::SetUp();
        // The setting needs the session's folder and therefore follows the base SetUp; the form is
        // created after it.
        folder_.setSetting(TktCipher::kSettingKey, kTktPhrase);
        form_ = std::make_unique<TChepXMLTHForm>();
        // A fixed date makes the file names predictable.
        form_->txtNgay_Lap->setText(QStringLiteral("05/03/2026"));
        // Stands in for the question to the user and notes how often and with how many warnings it
        // was asked. An empty optional means that the user cancelled.
        form_->AskReason = [this](int warnings, const std::string& lines) -> std::optional<std::string> {
            asked_.push_back(warnings);
            asked_lines_ = lines;
            return reason_;
        };
        // Read when the form asks, so a test can still set the flag after SetUp.
        form_->DeveloperMarker = [this] { return developer_; };
    }
    void TearDown() override {
        // The form goes first, while the session it uses is still open. The variable is removed
        // last, so the next test copies the shipped data again and not this copy.
        form_.reset();
        CatalogueSession::TearDown();
        unsetenv(TktDataFolder::kEnvironment);
    }

    fs::path exportFolder() const {
        return fs::path(folder_.statePath().toStdString()) / "XML" / year_ / "BCTC";
    }
    std::vector<fs::path> written() const {
        std::vector<fs::path> files;
        // Before the first export the folder may not exist, and that counts as no files.
        if (fs::exists(exportFolder()))
            for (const auto& entry : fs::directory_iterator(exportFolder()))
                files.push_back(entry.path());
        // A directory iterator gives no fixed order, so the list is sorted to make comparisons
        // stable.
        std::sort(files.begin(), files.end());
        return files;
    }
    QStringList log() const { return form_->mLog->toPlainText().split('\n'); }

    fs::path data_;
    std::unique_ptr<TChepXMLTHForm> form_;
    std::vector<int> asked_;
    std::string asked_lines_;
    // Empty by default, so a test that sets no reason behaves like a user who cancels.
    std::optional<std::string> reason_;
    bool developer_ = false;
};

} // namespace

TEST_F(TreasuryExportTest, OpensWithTheUnitsSystemVariablesAndTheSession) {
    EXPECT_EQ(form_->windowTitle(), "Kết xuất BCTC theo TT108/2018/TT-BTC gửi KBNN");
    EXPECT_EQ(form_->txtMA_DB->text(), "01234");
    EXPECT_EQ(form_->txtChuong->text(), "422");
    EXPECT_EQ(form_->txtMa_Ns->text(), "DV1");
    EXPECT_EQ(form_->txtTEN_NLB->text(), "Nguyễn Văn Kế") << "the user's name before TEN_NLB";
    EXPECT_EQ(form_->txtTEN_NKS->text(), "Lê Văn C");
    EXPECT_EQ(form_->txtTEN_TTDV->text(), "") << "a missing variable gives an empty box";
    // An empty date box gives no date.
    EXPECT_FALSE(TChepXMLTHForm::DateOf(form_->txtNGAY_KY));
    EXPECT_TRUE(form_->chkKiemTra->isChecked());
    // The form itself isn't shown here, so isVisible would be false in any case; isVisibleTo tells
    // whether the box would appear along with the form.
    EXPECT_FALSE(form_->chkKiemTra->isVisibleTo(form_.get()));
    EXPECT_FALSE(form_->txtFileName->isEnabled());
}

TEST_F(TreasuryExportTest, RefusesIncompleteBoxesInOrderWithTheirFocus) {
    struct Case {
        const char* area;
        const char* chapter;
        const char* unit;
        const char* date;
        const char* message;
        const char* focus;
    };
    // The boxes are checked in the order area, chapter, unit, date, and the first failure ends the
    // check. The area code is trimmed before it is counted: " 0123" has five characters but only
    // four remain. 0123X passes, as only the length matters. 31 February is treated like an empty
    // date.
    const Case cases[] = {
        {" 0123 ", "", "", "", "Mã địa bàn phải có 5 ký tự", "txtMA_DB"},
        {"", "422", "DV1", "05/03/2026", "Mã địa bàn phải có 5 ký tự", "txtMA_DB"},
        {" 0123", "422", "DV1", "05/03/2026", "Mã địa bàn phải có 5 ký tự", "txtMA_DB"},
        {"0123X", " ", "", "", "Chưa vào mã chương", "txtChuong"},
        {"01234", "422", "  ", "", "Chưa vào mã đơn vị", "txtMa_Ns"},
        {"01234", "422", "DV1", "", "Chưa vào ngày lập báo cáo", "txtNgay_Lap"},
        {"01234", "422", "DV1", "31/02/2026", "Chưa vào ngày lập báo cáo", "txtNgay_Lap"},
    };
    // Keyboard focus needs an active window, so the form is shown before the focus is tested.
    showActive(*form_);
    for (const Case& c : cases) {
        form_->txtMA_DB->setText(c.area);
        form_->txtChuong->setText(c.chapter);
        form_->txtMa_Ns->setText(c.unit);
        form_->txtNgay_Lap->setText(c.date);
        // The focus is first put on a box that no case expects, so finding it on the right one
        // proves that the form moved it.
        form_->txtTEN_NLB->setFocus();
        MsgBoxRecorder messages;
        form_->btChapNhan->click();
        QCoreApplication::processEvents();
        ASSERT_EQ(messages.requests.size(), 1u) << c.message;
        EXPECT_EQ(messages.requests[0].text, c.message);
        EXPECT_EQ(messages.requests[0].caption, "Chú ý");
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focus) << c.message;
    }
    // Refused input neither starts the log nor creates a file.
    EXPECT_TRUE(form_->mLog->toPlainText().isEmpty());
    EXPECT_TRUE(written().empty());
}

TEST_F(TreasuryExportTest, WarningsAskForAReasonAndCancelLeavesNoFile) {
    MsgBoxRecorder messages;
    form_->btChapNhan->click();
    // The count is the number of warnings in the one question asked, not the number of questions.
    EXPECT_EQ(asked_, std::vector<int>{1}) << "the B01 lines 230 and 300 are both 0";
    EXPECT_NE(asked_lines_.find("[CẢNH BÁO]"), std::string::npos);
    EXPECT_TRUE(written().empty());
    EXPECT_TRUE(messageTexts(messages).empty());
    // The name is filled in although nothing was saved. It joins chapter, area and unit with dots
    // and ends in day, month and year without leading zeros: 05/03/2026 gives 532026.
    const QString fileName = form_->txtFileName->text();
    EXPECT_TRUE(fileName.endsWith(
        QString::fromStdString("/XML/" + year_ + "/BCTC/" + year_ + "-BCTC_108-422.01234.DV1-532026.XML")))
        << fileName.toStdString();
    EXPECT_TRUE(fileName.startsWith(folder_.statePath())) << "the program folder is read-only";
    EXPECT_FALSE(log().contains("Đã thực hiện xong!"));
}

TEST_F(TreasuryExportTest, WritesTheXmlTheTktFileAndTheTktXmlWithTheSameFigures) {
    reason_ = "Đã đối chiếu với đơn vị";
    MsgBoxRecorder messages;
    form_->btChapNhan->click();
    EXPECT_TRUE(messageTexts(messages).empty());
    const std::vector<fs::path> files = written();
    ASSERT_EQ(files.size(), 3u);
    const fs::path xml = form_->txtFileName->text().toStdString();
    // The TKT name writes the same date with its zeros, 05032026, so it can't be derived from the
    // XML's name by changing the extension.
    const fs::path json = exportFolder() / (year_ + "-BCTC_108-422.01234.DV1-05032026.json");
    EXPECT_TRUE(fs::exists(xml));
    ASSERT_TRUE(fs::exists(json));
    fs::path tktXml;
    // The third file has a suffix after the common stem that the test doesn't know, so it is found
    // by ruling out the other two.
    for (const fs::path& f : files)
        if (f != xml && f != json)
            tktXml = f;
    EXPECT_EQ(tktXml.filename().string().rfind(json.stem().string() + "-", 0), 0u) << tktXml;
    EXPECT_EQ(tktXml.extension(), ".xml");

    const std::vector<QString> expectedLog = {
        "Đang kết xuất B01/BCTC TT108...",  "Đang kết xuất B02/BCTC TT108...",
        "Đang kết xuất B03/BCTC TT108...",  "Đang kết xuất B04/BCTC TT108 (54 section)...",
        "Đang kết xuất B04A/BCTC TT108...", "Đang kết xuất B05/BCTC TT108...",
        "Đang kết xuất C08-CCTT TT108..."};
    const QStringList lines = log();
    // Stops the test before the loop would index past the end of a short log.
    ASSERT_GE(lines.size(), 7);
    for (std::size_t i = 0; i < expectedLog.size(); ++i)
        EXPECT_EQ(lines[static_cast<int>(i)], expectedLog[i]);
    EXPECT_TRUE(lines.contains(QString::fromStdString("Đã tạo: " + json.string())));
    EXPECT_TRUE(lines.contains(QString::fromStdString("Đã tạo XML chuẩn TKT: " + tktXml.string())));
    EXPECT_EQ(lines.back(), "Đã thực hiện xong!");

    // The treasury XML: the reason, the unit's C08 and B04a figures.
    const std::string text = TktFile::readText(xml);
    pugi::xml_document treasury;
    ASSERT_TRUE(treasury.load_string(text.c_str()));
    EXPECT_STREQ(treasury.child("BCCCTT").child("TTChung").child("lyDoLoi").text().get(),
                 "Đã đối chiếu với đơn vị");
    EXPECT_STREQ(treasury.child("BCCCTT").child("TTChung").child("tenDonVi").text().get(), "SỞ TÀI CHÍNH B");
    const auto c08 = cellsOf(treasury, "BCTC_C03_TSCDDT");
    // N0 holds the closing figure 7 and N1 the opening figure 3 of the seeded row.
    EXPECT_EQ(c08.at("CT431_N0"), "7");
    EXPECT_EQ(c08.at("CT431_N1"), "3");
    const auto b04a = cellsOf(treasury, "B04ABCTC-TMBTC");
    EXPECT_EQ(b04a.at("CT501_N0"), "2") << "1.5 rounds half away from zero";
    EXPECT_EQ(b04a.at("CT501_N7"), "2");

    // The TKT file decrypts with the installation's phrase; the TKT-standard XML carries the same cells.
    const TktJson document =
        ParseJsonObject(TktCipher(kTktPhrase).TktDecrypt(TktFile::readText(json)), "json");
    // The parts come in the order chapter, area, unit, as in the file names.
    EXPECT_EQ(document["fTtc"]["maDonvi"], "422.01234.DV1");
    EXPECT_EQ(document["fTtc"]["lyDoLoi"], "Đã đối chiếu với đơn vị");
    EXPECT_EQ(document["tabs"]["7$3"]["431"]["n0"], "7");
    pugi::xml_document tkt;
    ASSERT_TRUE(tkt.load_file(tktXml.c_str()));
    const auto tktCells = cellsOf(tkt, "BCTC_C03_TSCDDT");
    // Checked first because the loop would pass over an empty map without testing anything. These
    // are the two cells that the fixture added to the templates.
    ASSERT_EQ(tktCells.size(), 2u);
    for (const auto& [name, value] : tktCells)
        EXPECT_EQ(value, c08.at(name)) << name;

    // An empty variable counts as not set, so no picture is written to a nameless folder.
    if (const char* shots = std::getenv("ZARED4_SCREENSHOT_DIR"); shots && *shots) {
        form_->show();
        QCoreApplication::processEvents();
        form_->grab().save(QDir(QString::fromUtf8(shots)).filePath(QStringLiteral("tchepxmlthform.png")));
    }
}

TEST_F(TreasuryExportTest, BalanceErrorsAreCountedInTheBoxAndEveryFileIsStillWritten) {
    exec("UPDATE kveth.b0tc SET so_cuoi = 0 WHERE ma_ct = '434'");
    MsgBoxRecorder messages;
    form_->btChapNhan->click();
    EXPECT_TRUE(asked_.empty()) << "no reason is asked while errors remain";
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].text, "Vẫn còn 1 lỗi dữ liệu, sửa hết rồi kết xuất lại");
    EXPECT_EQ(messages.requests[0].caption, "Số liệu bị sai");
    // Errors are reported but don't hold back the export; the XML and both TKT files are there.
    EXPECT_EQ(written().size(), 3u);
    EXPECT_TRUE(form_->lXmlLoi);
    EXPECT_EQ(form_->lSoLoi, 1);
    EXPECT_TRUE(log().contains("--- LỖI CÂN ĐỐI: 1 ---"));
}

TEST_F(TreasuryExportTest, DeveloperMarkerSkipsTheReasonAndDumpsTheResults) {
    // The warning about B01 is still there, but the marker lets the export go on without a reason,
    // so lyDoLoi stays empty in the XML.
    developer_ = true;
    MsgBoxRecorder messages;
    form_->btChapNhan->click();
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(written().size(), 3u);
    const QString out = folder_.statePath() + "/out/";
    for (const char* dump : {"B01TCTH.XLSX", "B02TCTH.XLSX", "B03BTCTH.XLSX", "B04TCTH.XLSX", "B05TCTH.XLSX"})
        EXPECT_TRUE(QFile::exists(out + dump)) << dump;
    // B04A is built like the other reports but gets no dump.
    EXPECT_FALSE(QFile::exists(out + "B04ATCTH.XLSX"));
    pugi::xml_document treasury;
    ASSERT_TRUE(treasury.load_file(form_->txtFileName->text().toStdString().c_str()));
    EXPECT_STREQ(treasury.child("BCCCTT").child("TTChung").child("lyDoLoi").text().get(), "");
}

TEST_F(TreasuryExportTest, WithoutTheTktPhraseTheXmlStaysAndAWarningIsLogged) {
    // The phrase can come from the setting or from the environment, so both have to be emptied for
    // it to be missing.
    folder_.setSetting(TktCipher::kSettingKey, "");
    unsetenv(TktCipher::kEnvironment);
    reason_ = "Lý do";
    MsgBoxRecorder messages;
    form_->btChapNhan->click();
    // The treasury XML needs no phrase and is kept; the two TKT files are left out.
    EXPECT_EQ(written(), std::vector<fs::path>{form_->txtFileName->text().toStdString()});
    int warnings = 0;
    for (const QString& line : log())
        warnings += line.startsWith("CẢNH BÁO: chưa tạo được .json/.xml — ");
    // The failure is logged once for both files together, and the run still ends with the usual
    // closing line.
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(log().back(), "Đã thực hiện xong!");
}

TEST_F(TreasuryExportTest, AServerErrorIsShownAndNothingIsSaved) {
    // Replaces the server function of the C08 step by one that raises, so the error comes after
    // the other reports have been built.
    exec("CREATE OR REPLACE FUNCTION kveth.pc08(pnam integer, pma_dv2 text, pma_dv text DEFAULT NULL, "
         "pma_khoi text DEFAULT NULL) RETURNS integer LANGUAGE plpgsql AS "
         "$f$ BEGIN RAISE EXCEPTION 'Hỏng C08'; END $f$");
    reason_ = "Lý do";
    MsgBoxRecorder messages;
    form_->btChapNhan->click();
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_NE(messages.requests[0].text.indexOf("Hỏng C08"), -1) << messages.requests[0].text.toStdString();
    // The run ends before the rules are checked, so there is no question although a reason is
    // ready, and the reports already built aren't saved.
    EXPECT_TRUE(asked_.empty());
    EXPECT_TRUE(written().empty());
    EXPECT_EQ(log().back(), "Đang kết xuất C08-CCTT TT108...");
}

TEST_F(TreasuryExportTest, AFolderThatCannotBeWrittenIsReportedAndNothingIsLeft) {
    reason_ = "Lý do";
    const std::string xmlName = year_ + "-BCTC_108-422.01234.DV1-532026.XML";
    {
        // The folder's name is taken by a file.
        fs::create_directories(exportFolder().parent_path());
        // A plain file where the folder should be makes it impossible to create the folder. The
        // empty log shows that this is found before the first report is started.
        TktFile::writeText(exportFolder(), "");
        MsgBoxRecorder messages;
        form_->btChapNhan->click();
        ASSERT_EQ(messages.requests.size(), 1u);
        EXPECT_TRUE(messages.requests[0].text.startsWith(
            QString::fromStdString("Không ghi được file " + (exportFolder() / xmlName).string())))
            << messages.requests[0].text.toStdString();
        EXPECT_TRUE(form_->mLog->toPlainText().isEmpty());
        // Removed so that the second half can create a real folder with this name.
        fs::remove(exportFolder());
    }
    {
        // The file's name is taken by a folder: the save fails after the check, and no TKT file follows.
        fs::create_directories(exportFolder() / xmlName / "inside");
        MsgBoxRecorder messages;
        form_->btChapNhan->click();
        ASSERT_EQ(messages.requests.size(), 1u);
        EXPECT_TRUE(messages.requests[0].text.startsWith(
            QString::fromStdString("Không ghi được file " + (exportFolder() / xmlName).string())))
            << messages.requests[0].text.toStdString();
        // The list holds just that folder, so the failed save leaves no partial or temporary file
        // beside it.
        EXPECT_EQ(written(), std::vector<fs::path>{exportFolder() / xmlName});
        // The TKT step comes after the XML is saved and isn't started when that fails.
        EXPECT_FALSE(log().contains("Đang tạo file .json cho TKT Offline..."));
    }
}
