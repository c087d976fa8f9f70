/*
 * Edits the system parameters of the working unit and year, stored one per row as VARNAME and
 * VARVALUE in the data module's qdSysvar. The table parameters_ ties each name to its box; load()
 * and save() both walk it, so a parameter listed there is read and written without further code.
 * The constructor builds the boxes, fills that table and only then loads. Accepting saves,
 * refreshes the separate qSysvar query that reports read, and leaves the form open.
 */
#include "tsysvarform.h"

#include "dailylog.h"
#include "msgbox.h"
#include "sysvarvalues.h"
#include "tthdmdf.h"
#include "userformrules.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kClientWidth = 791;
constexpr int kClientHeight = 473;
constexpr int kBottomBarHeight = 41;
constexpr int kLoaiDvItems = 3;

QLineEdit* edit(const char* name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QLabel* label(const QString& caption, QWidget* parent) {
    return new QLabel(caption, parent);
}

} // namespace

TSYSVARFORM::TSYSVARFORM(QWidget* parent) : TBaseForm(parent) {
    setObjectName(QStringLiteral("SYSVARFORM"));
    setWindowTitle(QStringLiteral("Khai báo tham số hệ thống"));
    // The bottom bar comes on top of the client height: 473 + 41 = 514.
    resize(kClientWidth, kClientHeight + kBottomBarHeight);

    cxPageControl1 = new QTabWidget(ClientArea());
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    cxTabSheet1 = new QWidget;
    cxTabSheet1->setObjectName(QStringLiteral("cxTabSheet1"));
    cxTabSheet2 = new QWidget;
    cxTabSheet2->setObjectName(QStringLiteral("cxTabSheet2"));
    cxPageControl1->addTab(cxTabSheet1, QStringLiteral("Thông tin về đơn vị"));
    cxPageControl1->addTab(cxTabSheet2, QStringLiteral("Tham số báo cáo"));

    auto* report = new QFormLayout(cxTabSheet2);
    // Boxes are created in the order of their rows, because Qt's default Tab order follows
    // creation.
    txtNLB = edit("txtNLB", cxTabSheet2);
    txtTEN_NLB = edit("txtTEN_NLB", cxTabSheet2);
    txtKTT = edit("txtKTT", cxTabSheet2);
    txtTen_KTT = edit("txtTen_KTT", cxTabSheet2);
    txtTTDV = edit("txtTTDV", cxTabSheet2);
    txtTen_TTDV = edit("txtTen_TTDV", cxTabSheet2);
    txtTen_Tq = edit("txtTen_Tq", cxTabSheet2);
    txtMCHUONG_BC = edit("txtMCHUONG_BC", cxTabSheet2);
    report->addRow(QStringLiteral("Chức danh người lập biểu"), txtNLB);
    report->addRow(QStringLiteral("Họ và tên người lập biểu"), txtTEN_NLB);
    report->addRow(QStringLiteral("Chức danh kế toán trưởng"), txtKTT);
    report->addRow(QStringLiteral("Họ và tên Kế toán trưởng"), txtTen_KTT);
    report->addRow(QStringLiteral("Chức danh Thủ trưởng đơn vị"), txtTTDV);
    report->addRow(QStringLiteral("Họ và tên Thủ trưởng đơn vị"), txtTen_TTDV);
    report->addRow(QStringLiteral("Họ và tên thủ quỹ"), txtTen_Tq);
    report->addRow(QStringLiteral("Mã chương"), txtMCHUONG_BC);

    auto* unit = new QFormLayout(cxTabSheet1);
    txtDia_chi = edit("txtDia_chi", cxTabSheet1);
    txtMA_DBHC = edit("txtMA_DBHC", cxTabSheet1);
    txtMST = edit("txtMST", cxTabSheet1);
    lblMST = label(QStringLiteral("Mã số thuế"), cxTabSheet1);
    txtTEN_DV_CAP1 = edit("txtTEN_DV_CAP1", cxTabSheet1);
    lblTEN_DV_CAP1 = label(QStringLiteral("Đơn vị dự toán cấp 1"), cxTabSheet1);
    rgLOAIDV = new QGroupBox(QStringLiteral("Là đơn vị"), cxTabSheet1);
    rgLOAIDV->setObjectName(QStringLiteral("rgLOAIDV"));
    rgLOAIDVButtons = new QButtonGroup(rgLOAIDV);
    auto* items = new QHBoxLayout(rgLOAIDV);
    const QString captions[kLoaiDvItems] = {QStringLiteral("Đơn vị dự toán cấp 1"),
                                            QStringLiteral("Đơn vị kế toán trung gian 1"),
                                            QStringLiteral("Đơn vị kế toán trung gian 2")};
    for (int i = 0; i < kLoaiDvItems; ++i) {
        auto* item = new QRadioButton(captions[i], rgLOAIDV);
        // The button id is the item's position, so checkedId() gives the choice directly, and -1
        // if none is checked.
        rgLOAIDVButtons->addButton(item, i);
        items->addWidget(item);
    }
    // The third item is the default, which stays when LOAIDVX has no row or holds a value that
    // cannot be read.
    SetLoaiDvIndex(2);
    // idClicked comes from clicks only, not from setChecked(), so load() has to call
    // rgLOAIDVClick() itself.
    connect(rgLOAIDVButtons, &QButtonGroup::idClicked, this, [this] { rgLOAIDVClick(); });
    txtUrl = edit("txtUrl", cxTabSheet1);
    unit->addRow(QStringLiteral("Địa chỉ"), txtDia_chi);
    unit->addRow(QStringLiteral("Mã địa bàn hành chính"), txtMA_DBHC);
    unit->addRow(lblMST, txtMST);
    unit->addRow(lblTEN_DV_CAP1, txtTEN_DV_CAP1);
    unit->addRow(rgLOAIDV);
    unit->addRow(QStringLiteral("Địa chỉ download:"), txtUrl);
    // The tax code stays stored but is not shown; the level-1 unit shows once the unit says it has one.
    for (QWidget* hidden : {static_cast<QWidget*>(lblMST), static_cast<QWidget*>(txtMST),
                            static_cast<QWidget*>(lblTEN_DV_CAP1), static_cast<QWidget*>(txtTEN_DV_CAP1)})
        hidden->setVisible(false);

    // The form opens on the report page although the unit page is the first tab.
    cxPageControl1->setCurrentWidget(cxTabSheet2);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(cxPageControl1);

    // A null box marks the parameter held by the radio buttons; load() and save() treat it apart.
    // Hidden boxes such as MST are listed too, so their stored values are loaded and written back.
    parameters_ = {{"NLB", txtNLB},
                   {"TEN_NLB", txtTEN_NLB},
                   {"KTT", txtKTT},
                   {"TEN_KTT", txtTen_KTT},
                   {"TTDV", txtTTDV},
                   {"TEN_TTDV", txtTen_TTDV},
                   {"TEN_TQ", txtTen_Tq},
                   {"DIA_CHI", txtDia_chi},
                   {"MA_DBHC", txtMA_DBHC},
                   {"MST", txtMST},
                   {"MCHUONG_BC", txtMCHUONG_BC},
                   {"TEN_DV_CAP1", txtTEN_DV_CAP1},
                   {"LOAIDVX", nullptr},
                   {"URL", txtUrl}};
    // Must come last: loading needs the boxes, the radio buttons and parameters_ in place.
    FormCreate();
}

void TSYSVARFORM::HideUnitPage() {
    // Only the tab disappears. The boxes on it still exist and are loaded and saved with the rest.
    cxPageControl1->setTabVisible(cxPageControl1->indexOf(cxTabSheet1), false);
}

int TSYSVARFORM::LoaiDvIndex() const {
    return rgLOAIDVButtons->checkedId();
}

void TSYSVARFORM::SetLoaiDvIndex(int index) {
    // An index without a button leaves the present choice as it is.
    if (QAbstractButton* item = rgLOAIDVButtons->button(index))
        item->setChecked(true);
}

void TSYSVARFORM::rgLOAIDVClick() {
    // Item 1 reveals the level-1 unit and its label; the other items change nothing here.
    if (LoaiDvIndex() == 1) {
        lblTEN_DV_CAP1->setVisible(true);
        txtTEN_DV_CAP1->setVisible(true);
    }
}

void TSYSVARFORM::FormCreate() {
    // load() searches qdSysvar, so the query has to be opened first.
    THDMDF().OpenSYSVAR();
    load();
}

void TSYSVARFORM::load() {
    TWzClientQuery& vars = THDMDF().qdSysvar;
    QStringList unreadable;
    for (const Parameter& parameter : parameters_) {
        // Each search starts again from the first row, since the order of parameters_ need not be
        // that of the rows.
        vars.First();
        // A parameter without a row is skipped: its box keeps what it held, and save() will append
        // the row.
        if (!vars.Locate("VARNAME", {parameter.name}))
            continue;
        const QString stored = QString::fromStdString(vars.FieldByName("VARVALUE").asText());
        if (parameter.edit) {
            parameter.edit->setText(stored);
        } else if (const auto index = SysvarValues::ToChoice(stored, kLoaiDvItems)) {
            SetLoaiDvIndex(*index);
            rgLOAIDVClick();
        } else {
            unreadable << QString::fromLatin1(parameter.name) + " = \"" + stored + "\"";
        }
    }
    // Unreadable values are gathered over the whole loop, so the user gets one warning naming each
    // parameter with its stored text.
    if (!unreadable.isEmpty())
        MsgBox(
            MsgDefault::Ok,
            QStringLiteral("Giá trị đã lưu của tham số không hợp lệ, chương trình dùng giá trị ngầm định: ") +
                unreadable.join(QStringLiteral(", ")),
            MsgType::Warning, MsgButtons::Ok);
}

bool TSYSVARFORM::save() {
    TTHDMDF& dm = THDMDF();
    TWzClientQuery& vars = dm.qdSysvar;
    for (const Parameter& parameter : parameters_) {
        vars.First();
        // An existing row changes only in VARVALUE. A new one also needs the year, the unit and
        // the name, by which it is found again later.
        if (vars.Locate("VARNAME", {parameter.name})) {
            vars.Edit();
        } else {
            vars.Append();
            vars.FieldByName("NAM").setValue(dm.M_Nam);
            vars.FieldByName("MA_DV2").setValue(dm.M_MA_DV2.toStdString());
            vars.FieldByName("VARNAME").setValue(parameter.name);
        }
        // Without a box the value comes from the radio buttons, turned into text by the
        // counterpart of the ToChoice() that load() uses.
        const QString value = parameter.edit ? SysvarValues::FromText(parameter.edit->text())
                                             : SysvarValues::FromChoice(LoaiDvIndex());
        vars.FieldByName("VARVALUE").setValue(value.toStdString());
    }
    // The loop ends with its last row still being edited, so that row is posted before the updates
    // are sent.
    vars.CheckBrowseMode();
    // The result tells btChapNhanClick() whether to go on.
    return dm.ApplyUpdates(vars);
}

// Report forms read the parameters through GetSysvar, which keeps qSysvar open: it must see the new values.
void TSYSVARFORM::reopenSysvar() {
    TTHDMDF& dm = THDMDF();
    // By now the parameters are already written, so a failure to read them again is only logged
    // and does not make the save look failed.
    try {
        dm.qSysvar.Close();
        // The same unit and year that save() puts into new rows select the rows read here.
        dm.qSysvar.ParamByName("PMA_DV2").setValue(dm.M_MA_DV2.toStdString());
        dm.qSysvar.ParamByName("PNAM").setValue(dm.M_Nam);
        dm.qSysvar.Fetch();
    } catch (const std::exception& e) {
        // Left closed, GetSysvar opens it again when it is next asked.
        dm.qSysvar.Close();
        WriteLog(std::string("qSysvar: ") + e.what());
    }
}

void TSYSVARFORM::btChapNhanClick() {
    // When save() returns false, nothing is refreshed and no completion message appears.
    if (!save())
        return;
    // Done before the message, so the new values are in place, or the query closed, while the
    // message is still on screen.
    reopenSysvar();
    MsgBox(MsgDefault::Ok, UserFormTexts::kDone, MsgType::Warning, MsgButtons::Ok);
}
