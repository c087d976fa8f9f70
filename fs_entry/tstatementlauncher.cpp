#include "tstatementlauncher.h"

#include "msgbox.h"
#include "statementlinelocator.h"
#include "statementparams.h"
#include "tcxwzlabel.h"
#include "tstatementeditor.h"
#include "tthdmdf.h"
#include "tviewtimform.h"
#include "twzgrid.h"
#include "twzlookup.h"
#include "twzmemtablemodel.h"
#include "uppercasevalidator.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

void showError(const std::exception& e) {
    MsgBox(MsgDefault::Ok, QString::fromStdString(e.what()), MsgType::Error, MsgButtons::Ok);
}

} // namespace

TStatementLauncher::TStatementLauncher(const StatementProfile& profile, QWidget* parent)
    : TBaseForm(parent), qdF1(&THDMDF().CnnPool), profile_(profile) {
    setObjectName(QString::fromStdString(profile.launcherName()));
    setWindowTitle(QString::fromStdString(profile.caption));
    TTHDMDF& dm = THDMDF();
    dm.OpenDmdv();

    auto* grid = new QGridLayout(ClientArea());
    grid->addWidget(new TcxWzLabel(QStringLiteral("Quí"), ClientArea()), 0, 0);
    spnQui = new QSpinBox(ClientArea());
    spnQui->setObjectName(QStringLiteral("spnQui"));
    spnQui->setRange(0, 4);
    spnQui->setEnabled(profile.launcher.quarterEnabled);
    grid->addWidget(spnQui, 0, 1);
    auto* unitLabel = new TcxWzLabel(QStringLiteral("Đơn vị"), ClientArea());
    grid->addWidget(unitLabel, 1, 0);
    txtMA_DV2 = new QLineEdit(ClientArea());
    txtMA_DV2->setObjectName(QStringLiteral("txtMA_DV2"));
    txtMA_DV2->setValidator(new UpperCaseValidator(txtMA_DV2));
    txtMA_DV2->installEventFilter(this);
    grid->addWidget(txtMA_DV2, 1, 1);
    txtTen_DV2 = new QLineEdit(ClientArea());
    txtTen_DV2->setObjectName(QStringLiteral("txtTen_DV2"));
    txtTen_DV2->setEnabled(false);
    txtTen_DV2->setMinimumWidth(320);
    QPalette navy = txtTen_DV2->palette();
    navy.setColor(QPalette::Disabled, QPalette::Text, QColor(0, 0, 128));
    txtTen_DV2->setPalette(navy);
    grid->addWidget(txtTen_DV2, 1, 2);

    for (QWidget* w : {static_cast<QWidget*>(unitLabel), static_cast<QWidget*>(txtMA_DV2),
                       static_cast<QWidget*>(txtTen_DV2)})
        w->setVisible(profile.launcher.unitBox);

    luDMDV2 = new TWzLookup(this);
    luDMDV2->setObjectName(QStringLiteral("luDMDV2"));
    luDMDV2->LookupDataSet = &dm.qdDMDV;
    luDMDV2->KeyField = QStringLiteral("MA_HIEU");
    luDMDV2->SearchField = QStringLiteral("MA_HIEU");
    luDMDV2->SetFindMode(TWzFindMode::fmAnyPos);

    btXoa = new QPushButton(QStringLiteral("&Xóa"), Panel2);
    btXoa->setObjectName(QStringLiteral("btXoa"));
    cxButton1 = new QPushButton(QStringLiteral("&Danh sách"), Panel2);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setVisible(profile.launcher.listStmt.name &&
                          (!profile.launcher.listAdminOnly || dm.M_UserAdmin || dm.M_UserDev));
    // The bar's buttons in the order "&Chấp nhận", "&Xóa", "&Danh sách", "&Quay ra".
    int left = 27;
    for (QPushButton* b : {btChapNhan, btXoa, cxButton1, btHuyBo}) {
        if (b->isHidden() && b == cxButton1)
            continue;
        b->setGeometry(left, 8, 85, 30);
        left += 99;
    }
    Panel2->setFixedWidth(left + 14);
    for (auto* b : {btXoa, cxButton1})
        b->setAutoDefault(false);
    connect(btXoa, &QPushButton::clicked, this, [this] { btXoaClick(); });
    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    refreshUnitName();
}

void TStatementLauncher::refreshUnitName() {
    TWzClientQuery& units = THDMDF().qdDMDV;
    const bool here = units.Active() && !units.IsEmpty() &&
                      units.FieldByName("ma_hieu").asText() == txtMA_DV2->text().trimmed().toStdString();
    txtTen_DV2->setText(here ? QString::fromStdString(units.FieldByName("ten_hieu").asText()) : QString());
}

void TStatementLauncher::checkUnitBox() {
    QString value = txtMA_DV2->text().trimmed();
    if (LookupValidate(*luDMDV2, true, QStringLiteral("MA_HIEU"), value, QStringLiteral("Chọn đơn vị"),
                       F5Press, true)) {
        txtMA_DV2->setText(value);
        refreshUnitName();
    } else {
        txtMA_DV2->setFocus();
    }
    F5Press = false;
}

bool TStatementLauncher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtMA_DV2) {
        if (event->type() == QEvent::FocusOut && isVisible() &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            // Leaving for the exit button must not force a pick first.
            QWidget* next = QApplication::focusWidget();
            if (next != btHuyBo && next != nullptr && next->window() == this)
                checkUnitBox();
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
            F5Press = true;
            checkUnitBox();
            F5Press = false;
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

bool TStatementLauncher::runCall(StatementName statement, int quarter, const QString& unit) {
    try {
        TWzClientQuery call(&THDMDF().CnnPool);
        call.SetStatement(statement);
        BindStatementParams(call, profile_.maBc, quarter, unit);
        call.Fetch();
        call.Close();
        return true;
    } catch (const std::exception& e) {
        showError(e);
        return false;
    }
}

bool TStatementLauncher::OpenEditor(const StatementProfile& profile, TWzClientQuery& query,
                                    const QString& caption, int quarter, const QString& unit,
                                    const QString& lineCode, bool runPass, QWidget* parent,
                                    const std::function<void(TStatementEditor&)>& beforeShow) {
    try {
        query.SetStatement(profile.openStmt);
        BindStatementParams(query, profile.maBc, quarter, unit);
        query.SetTableName(profile.table);
        query.SetKeyFields(profile.keyFields);
        query.Fetch();
        THDMDF().SetFldFlag(query);
    } catch (const std::exception& e) {
        query.Close();
        showError(e);
        return false;
    }
    {
        TStatementEditor editor(profile, query, parent);
        editor.setWindowTitle(caption);
        editor.pQui = quarter;
        editor.pMA_DV = unit;
        if (runPass && profile.formula.enabled && profile.formula.onOpen)
            editor.TinhCongthuc(false);
        if (!lineCode.isEmpty())
            editor.GoToRow(StatementLineLocator::find(query, profile.maBc, lineCode.toStdString()));
        if (beforeShow)
            beforeShow(editor);
        editor.setWindowState(editor.windowState() | Qt::WindowMaximized);
        editor.exec();
    }
    // Whatever was not written goes with the rows.
    query.Close();
    return true;
}

void TStatementLauncher::btChapNhanClick() {
    const int quarter = spnQui->value();
    const QString unit = txtMA_DV2->text().trimmed();
    if (profile_.launcher.unitBox && unit.isEmpty()) {
        MsgBox(MsgDefault::Ok, QStringLiteral("Chưa chọn đơn vị cần nhập"), MsgType::Error, MsgButtons::Ok);
        txtMA_DV2->setFocus();
        return;
    }
    if (!runCall(profile_.calls.create, quarter, unit))
        return;
    OpenEditor(profile_, qdF1, windowTitle(), quarter, unit, {}, true, this, BeforeEditorShows);
}

void TStatementLauncher::btXoaClick() {
    if (MsgBox(MsgDefault::Yes, QStringLiteral("Có chắc chắn xóa không?"), MsgType::Confirmation,
               MsgButtons::YesNo) != MsgResult::Yes)
        return;
    const QString unit = txtMA_DV2->text().trimmed();
    if (profile_.launcher.unitBox && unit.isEmpty()) {
        MsgBox(MsgDefault::Ok, QStringLiteral("Chưa chọn đơn vị"), MsgType::Error, MsgButtons::Ok);
        txtMA_DV2->setFocus();
        return;
    }
    runCall(profile_.calls.remove, spnQui->value(), unit);
}

void TStatementLauncher::cxButton1Click() {
    TWzClientQuery qdList(&THDMDF().CnnPool);
    try {
        qdList.SetStatement(profile_.launcher.listStmt);
        BindStatementParams(qdList, profile_.maBc, spnQui->value(), txtMA_DV2->text().trimmed());
        qdList.Fetch();
    } catch (const std::exception& e) {
        showError(e);
        return;
    }
    {
        TViewTimForm list(this);
        list.dsSrc1->SetDataSet(&qdList);
        list.Grd2->hide();
        list.setWindowState(list.windowState() | Qt::WindowMaximized);
        list.exec();
    }
    const bool any = qdList.Active() && !qdList.IsEmpty();
    spnQui->setValue(any ? static_cast<int>(qdList.FieldByName("qui").asInt()) : 0);
    txtMA_DV2->setText(any ? QString::fromStdString(qdList.FieldByName("ma_dv").asText()) : QString());
    // The name beside the box follows the copied unit.
    if (any)
        THDMDF().qdDMDV.Locate("ma_hieu", {Value(txtMA_DV2->text().toStdString())});
    refreshUnitName();
}
