#pragma once
#include "../fs_entry/statementsessiontest.h"

#include "bctcprofiles.h"
#include "formtesting.h"
#include "profileregistry.h"
#include "settlementprofiles.h"
#include "tsettlementeditor.h"
#include "tsettlementlauncher.h"
#include "tthdmdf.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>

// The settlement editors' tests: unit DV1 with schools TH01 and TH02, classifications 040041, 040042 and
// 070071, expense items 6000 (ticked, sub-items 6001 and 6003), 6050 (ticked, 6051) and 7100 (not ticked,
// 7101), fee item 1001 and other source N01 of this year; the B01.1, B01.1a and B01.3 templates replaced by
// small ones made for the cases; the program's profiles registered and the data module logged on.
class SettlementSessionTest : public StatementSessionTest {
protected:
    void SetUp() override {
        sql("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu) VALUES "
            "('DV1', $1, 'TH01', 'Trường Tiểu học Hòa Bình'), ('DV1', $1, 'TH02', 'Trường THCS Lê Lợi')");
        sql("INSERT INTO kveth.dmlk(ma_dv2, nam, ma_hieu, ten_hieu) VALUES ('DV1', $1, '040041', 'Quốc "
            "phòng'), "
            "('DV1', $1, '040042', 'An ninh'), ('DV1', $1, '070071', 'Giáo dục')");
        sql("INSERT INTO kveth.dmmucchi(ma_dv2, nam, ma_hieu, ten_hieu, ma_hieu1, chitiet, chk) VALUES "
            "('DV1', $1, '6000', 'Tiền lương', NULL, 'K', 1), ('DV1', $1, '6001', 'Lương ngạch bậc', '6000', "
            "'C', 0), "
            "('DV1', $1, '6003', 'Lương hợp đồng', '6000', 'C', 0), ('DV1', $1, '6050', 'Tiền công', NULL, "
            "'K', 1), "
            "('DV1', $1, '6051', 'Tiền công hợp đồng', '6050', 'C', 0), ('DV1', $1, '7100', 'Chi nộp', NULL, "
            "'K', 0), "
            "('DV1', $1, '7101', 'Nộp thuế', '7100', 'C', 0)");
        sql("INSERT INTO kveth.dmmucthu(ma_dv2, nam, ma_hieu, ten_hieu, chitiet) VALUES "
            "('DV1', $1, '1001', 'Phí thẩm định', 'C')");
        sql("INSERT INTO kveth.dmnkpk(ma_dv2, nam, ma_hieu, ten_hieu, chitiet) VALUES "
            "('DV1', $1, 'N01', 'Nguồn viện trợ', 'C')");
        sql("DELETE FROM kveth.dmmaubc_d WHERE ma_bc IN ('B011QT', 'B011AQT', 'B013QT')");
        sql("INSERT INTO kveth.dmmaubc_d(ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, congthuc, ma_nam, "
            "ma_ps, "
            "ma_truoc) VALUES "
            "('B011QT', '00', 'A', 'TỔNG HỢP', NULL, 'K', NULL, NULL, NULL, NULL), "
            "('B011QT', '01', '1', 'Kinh phí năm trước chuyển sang', '01', 'C', NULL, NULL, NULL, NULL), "
            "('B011QT', '02', '2', 'Kinh phí được giao trong năm', '02', 'C', NULL, NULL, NULL, NULL), "
            "('B011QT', '03', '3', 'Tổng số được sử dụng (03=01+02)', '03', 'K', '+01;+02;', NULL, NULL, "
            "NULL), "
            "('B011QT', '09', '4', 'Kinh phí đã sử dụng đề nghị quyết toán', '09', 'C', NULL, NULL, NULL, "
            "NULL), "
            "('B011QT', '10', '5', 'Kinh phí còn lại (10=03-09)', '10', 'K', '+03;-09;', NULL, NULL, NULL), "
            "('B011AQT', '08', '1', 'Lũy kế đến hết kỳ trước', '08', 'C', NULL, NULL, NULL, NULL), "
            "('B011AQT', '09', '2', 'Kinh phí đã sử dụng trong kỳ', '09', 'C', NULL, NULL, NULL, NULL), "
            "('B011AQT', '09LK', '3', 'Lũy kế từ đầu năm', '09LK', 'C', NULL, '09', '09', '08'), "
            "('B013QT', '01', 'I', 'Chi thường xuyên (01=02+03)', '01', 'K', '+02;+03;', NULL, NULL, NULL), "
            "('B013QT', '02', '1', 'Chi lương', '02', 'C', NULL, NULL, NULL, NULL), "
            "('B013QT', '03', '2', 'Chi nghiệp vụ', '03', 'C', NULL, NULL, NULL, NULL), "
            "('B013QT', '05', NULL, 'Dòng tiêu đề', '05', 'K', NULL, NULL, NULL, NULL), "
            "('B013QT', '09', 'II', 'Kinh phí đã sử dụng đề nghị quyết toán', '09', 'K', '+01;', NULL, NULL, "
            "NULL)");
        logOn();
        dm_->SetQueryParams();
        AddStatementProfiles(ProfileRegistry::Program());
        AddSettlementProfiles(ProfileRegistry::Program());
    }

    static const StatementProfile& launcherProfile(const char* launcher) {
        return *ProfileRegistry::Program().ByLauncher(launcher);
    }
    int count(const std::string& tableAndWhere) {
        return std::stoi(scalar("SELECT count(*) FROM " + tableAndWhere));
    }

    // Opens the editor of a launcher (report code, quarter, unit and second code set) and runs `steps` on it
    // once it is on screen; the editor is closed afterwards without questions.
    void withEditor(TStatementLauncher& launcher, const std::function<void(TSettlementEditor&)>& steps) {
        showActive(launcher);
        bool ran = false;
        auto* poll = whenModalShows([&](QWidget& modal) {
            auto* editor = qobject_cast<TSettlementEditor*>(&modal);
            ASSERT_NE(editor, nullptr);
            showActive(*editor);
            steps(*editor);
            ran = true;
            if (editor->isVisible())
                static_cast<QDialog*>(editor)->done(QDialog::Rejected);
        });
        launcher.btChapNhan->click();
        if (!ran)
            delete poll;
        EXPECT_TRUE(ran);
    }
    void withEditor(const char* launcherName, const char* maBc, int quarter, const char* unit,
                    const std::function<void(TSettlementEditor&)>& steps, const char* second = nullptr) {
        TSettlementLauncher launcher(launcherProfile(launcherName));
        launcher.VMA_BC = maBc;
        launcher.spnQui->setValue(quarter);
        launcher.txtMA_DV2->setText(unit);
        if (second)
            launcher.txtMA_DT->setText(second);
        withEditor(launcher, steps);
    }

    // The shown text of a line's cell; lines are found by the first of `keyField` that holds `key`.
    static std::string shown(TStatementEditor& ed, const char* keyField, const char* key,
                             const std::string& field) {
        const int row = rowOf(ed, keyField, key);
        return ed.GrdBaseDmView()
            ->model()
            ->data(ed.IndexOf(row, field), Qt::DisplayRole)
            .toString()
            .toStdString();
    }
    static int rowOf(TStatementEditor& ed, const char* keyField, const char* key) {
        auto* model = ed.GrdBaseDmView()->model();
        for (int r = 0;; ++r) {
            const QModelIndex i = ed.IndexOf(r, keyField);
            if (!i.isValid())
                return -1;
            if (model->data(i, Qt::EditRole).toString() == QString::fromUtf8(key))
                return r;
        }
    }
    // Types into the focused cell key by key, then Enter.
    static void type(QWidget& editor, const char* text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (auto* edit = qobject_cast<QLineEdit*>(focus))
            edit->selectAll();
        for (const char* c = text; *c; ++c) {
            QTest::keyClicks(QApplication::focusWidget(), QString(QChar(*c)));
            QCoreApplication::processEvents();
        }
        pressKey(editor, Qt::Key_Return);
    }
    // Runs `action` once a modal form of that class is up (not before: the editor itself is modal too).
    template <typename Form> static void whenFormShows(std::function<void(Form&)> action) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, action] {
            auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
            if (!form || !form->isVisible())
                return;
            poll->deleteLater();
            action(*form);
        });
        poll->start(10);
    }
    // A screenshot (see StatementSessionTest::screenshot) of the editor wide enough for its columns, scrolled
    // to its left edge.
    static void shoot(TStatementEditor& ed, const char* name) {
        ed.setWindowState(Qt::WindowNoState);
        ed.resize(1400, 560);
        QCoreApplication::processEvents();
        ed.GrdBaseDmView()->horizontalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        screenshot(ed, name);
    }
    // The table's writes (`events`: "INSERT OR UPDATE", "UPDATE") refused from now on.
    void refuseWrites(const char* table, const char* events = "INSERT OR UPDATE") {
        sql("CREATE FUNCTION kveth.khoaso() RETURNS trigger LANGUAGE plpgsql AS "
            "$$ BEGIN RAISE EXCEPTION 'Kỳ báo cáo đã khóa sổ'; END $$");
        sql(std::string("CREATE TRIGGER khoaso BEFORE ") + events + " ON kveth." + table +
            " FOR EACH ROW EXECUTE FUNCTION kveth.khoaso()");
    }
};
