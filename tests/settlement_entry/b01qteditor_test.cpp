/*
 * Drives the B01 launcher and its editor against the database: figures are typed in, saved and
 * read back with SQL. The fixture replaces the B01QT template and stores figures under quarter 0,
 * which stands for the whole year, and under quarter 2, so that a mix-up of the two shows in the
 * amounts. Each loai_khoan becomes a column such as C040041, ma_ct picks the line, and tong adds
 * the columns up.
 */
#include "settlementsessiontest.h"

#include "bandedheaderview.h"

namespace {

// B01/BCQT with a small template: a lettered and a numbered total, two lines keyed in and a computed line.
class B01qtEditorTest : public SettlementSessionTest {
protected:
    void SetUp() override {
        SettlementSessionTest::SetUp();
        sql("DELETE FROM kveth.dmmaubc_d WHERE ma_bc = 'B01QT'");
        sql("INSERT INTO kveth.dmmaubc_d(ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, congthuc) VALUES "
            "('B01QT', '01', 'A', 'NGÂN SÁCH NHÀ NƯỚC', '01', 'K', '+04;'), "
            "('B01QT', '02', '1', 'Kinh phí năm trước chuyển sang', '02', 'C', NULL), "
            "('B01QT', '03', '2', 'Dự toán được giao trong năm', '03', 'C', NULL), "
            "('B01QT', '04', 'I', 'Tổng số được sử dụng (04=02+03)', '04', 'K', '+02;+03;')");
        // The same line and classification in the year and in quarter 2, and one more of quarter 2.
        sql("INSERT INTO kveth.b01qt(ma_dv2, nam, qui, ma_dv, ma_ct, loai_khoan, loai, khoan, tien) VALUES "
            "('DV1', $1, 0, 'TH01', '02', '040041', '040', '041', 5), "
            "('DV1', $1, 2, 'TH01', '02', '040041', '040', '041', 7), "
            "('DV1', $1, 2, 'TH01', '03', '070071', '070', '071', 9)");
    }
    static QString header(TStatementEditor& ed, const char* field) {
        return ed.Header()->model()->headerData(ed.IndexOf(0, field).column(), Qt::Horizontal).toString();
    }
    // A null amount is written as -, because joining in a null would make the whole entry null and
    // string_agg would leave the row out.
    std::string stored() {
        return scalar(
            "SELECT string_agg(qui || ':' || ma_ct || ':' || loai_khoan || '=' || coalesce(tien::text, "
            "'-'), ' ' ORDER BY qui, ma_ct, loai_khoan) FROM kveth.b01qt");
    }
};

TEST_F(B01qtEditorTest, TheYearIsReadAndSavedApartFromTheQuarters) {
    TSettlementLauncher launcher(launcherProfile("TvB01QT0Form"));
    EXPECT_FALSE(launcher.spnQui->isEnabled());
    EXPECT_EQ(launcher.windowTitle(), "Báo cáo quyết toán kinh phí hoạt động (Mẫu B01/BCQT)");
    launcher.txtMA_DV2->setText("TH01");
    withEditor(launcher, [&](TSettlementEditor& ed) {
        EXPECT_EQ(ed.GetPivot()->Bands().size(), 1u) << "only what the year stores is ticked";
        EXPECT_EQ(header(ed, "C040041"), "Khoản 041");
        EXPECT_EQ(header(ed, "tong"), "Tổng số");
        EXPECT_EQ(shown(ed, "ma_ct", "02", "C040041"), "5") << "the year's own, not the quarter's added";
        EXPECT_EQ(ed.CurrentField(), "C040041");
        type(ed, "6");
        type(ed, "4");
        EXPECT_EQ(shown(ed, "ma_ct", "04", "C040041"), "10");
        EXPECT_EQ(shown(ed, "ma_ct", "01", "tong"), "10");
        shoot(ed, "b01qt.png");
        MsgBoxRecorder messages;
        ed.btChapNhan->click();
        EXPECT_EQ(messageTexts(messages), std::vector<QString>{"Đã thực hiện xong"});
    });
    EXPECT_EQ(stored(), "0:01:040041=10.00 0:02:040041=6.00 0:03:040041=4.00 0:04:040041=10.00 "
                        "2:02:040041=7.00 2:03:070071=9.00")
        << "the quarter's rows keep their quarter and amounts";

    launcher.spnQui->setValue(2);
    withEditor(launcher, [&](TSettlementEditor& ed) {
        EXPECT_EQ(shown(ed, "ma_ct", "02", "C040041"), "7");
        EXPECT_EQ(shown(ed, "ma_ct", "03", "C070071"), "9");
        EXPECT_EQ(shown(ed, "ma_ct", "04", "tong"), "16");
    });

    MsgBoxRecorder yes(MsgResult::Yes);
    launcher.btXoa->click();
    EXPECT_EQ(count("kveth.b01qt WHERE qui = 2"), 0);
    EXPECT_EQ(count("kveth.b01qt WHERE qui = 0"), 4);
}

TEST_F(B01qtEditorTest, ARefusedSaveShowsTheServersTextAndKeepsTheFigures) {
    refuseWrites("b01qt");
    withEditor("TvB01QT0Form", "B01QT", 0, "TH01", [&](TSettlementEditor& ed) {
        type(ed, "8");
        MsgBoxRecorder messages;
        ed.btChapNhan->click();
        ASSERT_EQ(messages.requests.size(), 1u);
        EXPECT_NE(messages.requests[0].text.indexOf("Kỳ báo cáo đã khóa sổ"), -1);
        EXPECT_EQ(shown(ed, "ma_ct", "02", "C040041"), "8");
        // The refused save leaves the editor changed, so closing it still asks whether to save.
        // The answer No drops the 8.
        MsgBoxRecorder no(MsgResult::No);
        ed.btHuyBo->click();
        EXPECT_EQ(messageTexts(no), std::vector<QString>{"Có ghi lại không?"});
    });
    EXPECT_EQ(stored().substr(0, 16), "0:02:040041=5.00");
}

} // namespace
