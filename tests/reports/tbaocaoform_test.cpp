/*
 * Checks how a report is picked and opened: which row takes the focus when arrow keys meet a
 * separator, what the accept button hands on, and how a catalogue row becomes a form. The focus
 * rule is tried first as a plain function, then through key clicks on a shown chooser. The
 * launcher is tried through a replaced factory hook, so the form it makes can be inspected and
 * closed from inside its modal loop.
 */
#include "qtapp.h"
#include "reportform.h"
#include "reportlauncher.h"
#include "tbaocaoform.h"
#include "testfields.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

TEST(TBAOCAOFORM, ResolveFocusPassesSeparatorsInTheDirectionOfTravel) {
    struct Case {
        std::vector<bool> separators;
        int previous, current, expected;
    };
    // The step from previous to current gives the direction. From 3 to 2 in {false, true, true,
    // false} the move is upwards and rows 2 and 1 are both separators, so the focus ends on 0.
    // From 1 to 2 in {false, false, true} nothing lies below, so it stays on 2.
    const std::vector<Case> cases = {
        {{false, true, false}, 0, 1, 2},       // down onto a separator: the row below
        {{false, true, false}, 2, 1, 0},       // up: the row above
        {{false, true, true, false}, 0, 1, 3}, // a run of separators is passed
        {{false, true, true, false}, 3, 2, 0},
        {{false, false, true}, 1, 2, 2}, // the last row keeps the focus
        {{true, false}, 1, 0, 0},        // and so does the first
        {{true, true, false}, -1, 0, 2}, // the very first focus moves down
        {{false, false}, 0, 1, 1},       // no separator: stays
        {{false, true, false}, 2, 2, 2},
        {{}, -1, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveFocus(c.separators, c.previous, c.current), c.expected)
            << c.previous << "->" << c.current;
}

TEST(TBAOCAOFORM, ArrowKeysSkipSeparatorsAndAcceptOpensTheFocusedReport) {
    ensureQtApp();
    TBAOCAOFORM chooser;
    // Rows 1 and 3 have names made only of dashes and must act as separators; row 3 is the last,
    // so it is the one that keeps the focus.
    chooser.qdBAOCAO.LoadRows(
        {field("RID", ValueType::Int), field("PID", ValueType::Int), field("RNAME", ValueType::Text),
         field("RTITLE", ValueType::Text), field("REPORTTMP", ValueType::Text)},
        {{40020, 40, "B01/BCQT - Báo cáo quyết toán", "Báo cáo quyết toán", "b01qt.xml"},
         {40050, 40, "--------", "", ""},
         {40060, 40, "B01/BCTC - Báo cáo tình hình tài chính", "Bảng cân đối", "b01tc.xml"},
         {40099, 40, "-", "", ""}});
    chooser.pnlCapTion->setText("BÁO CÁO THEO THÔNG TƯ 108 ĐƠN VỊ GỬI");
    std::vector<int> opened;
    chooser.OpenReport = [&](int row) { opened.push_back(row); };
    chooser.ShowRows();
    chooser.show();
    QApplication::setActiveWindow(&chooser);
    chooser.TreeBaocao->setFocus();
    ASSERT_EQ(chooser.FocusedRow(), 0);
    EXPECT_TRUE(chooser.TreeBaocao->isColumnHidden(0));
    EXPECT_FALSE(chooser.TreeBaocao->isColumnHidden(2));
    QTest::keyClick(chooser.TreeBaocao, Qt::Key_Down);
    // Lets posted events run before the focus is read, in case the step past the separator is made
    // after the key event.
    QCoreApplication::processEvents();
    EXPECT_EQ(chooser.FocusedRow(), 2);
    QTest::keyClick(chooser.TreeBaocao, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(chooser.FocusedRow(), 3) << "a separator as the last row keeps the focus";
    QTest::keyClick(chooser.TreeBaocao, Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(chooser.FocusedRow(), 2);
    QTest::keyClick(chooser.TreeBaocao, Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(chooser.FocusedRow(), 0);
    chooser.cxButton1->click();
    EXPECT_EQ(opened, std::vector<int>{0});
    EXPECT_EQ(chooser.FocusedRow(), 0);
    EXPECT_TRUE(chooser.isVisible()) << "the chooser stays open";
}

TEST(TBAOCAOFORM, TheLauncherSetsTheFormUpFromItsRowAndIgnoresUnknownIds) {
    ensureQtApp();
    // The hook is shared by the whole program and the replacement holds references to locals of
    // this test, so the saved factory must be put back at the end.
    ReportFormFactory saved = ReportFormFactoryHook();
    std::vector<QString> made;
    ReportForm* last = nullptr;
    ReportFormFactoryHook() = [&](const ReportKind& kind, QWidget*) -> std::unique_ptr<ReportForm> {
        made.push_back(QString::fromLatin1(kind.formClass));
        auto form = std::make_unique<ReportForm>(kind, ReportSession{}, ReportForm::Catalogues{});
        last = form.get();
        // Closed as soon as it shows: the launcher shows it modally.
        QMetaObject::invokeMethod(
            form.get(),
            [f = form.get()] {
                EXPECT_EQ(f->windowTitle(), "Tổng hợp B01");
                EXPECT_EQ(f->txtTitle1->text(), "Bảng cân đối");
                EXPECT_FALSE(f->txtMA_DV->isEnabled());
                EXPECT_FALSE(f->spnQui->isEnabled());
                EXPECT_EQ(f->lLoai_Bc, 10);
                EXPECT_EQ(f->rId, 50060);
                EXPECT_EQ(f->Statement("pdKetQua")->Statement(), "qB01TCTHFunction");
                // Ends the modal loop; without it LaunchReport would not return. The call is
                // queued, so it runs once that loop handles events.
                f->reject();
            },
            Qt::QueuedConnection);
        return form;
    };
    CatalogueRow row;
    row.rid = 50060;
    row.rname = "Tổng hợp B01";
    row.rtitle = "Bảng cân đối";
    EXPECT_TRUE(LaunchReport(row, nullptr));
    row.rid = 12345;
    EXPECT_FALSE(LaunchReport(row, nullptr));
    EXPECT_EQ(made, (std::vector<QString>{"TB01TCFORM"})) << "no form is made for an id no kind serves";
    ReportFormFactoryHook() = saved;
}

} // namespace
