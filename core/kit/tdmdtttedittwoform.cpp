/*
 * Builds the payee dialog and checks it before saving. The constructor loads the two account
 * lists, adds the fields, ties the code boxes to the lists, then starts the edit and fills in
 * defaults. The place chosen in TAI decides which of the bank and treasury boxes is enabled, and
 * CheckBeforeSave asks for the matching code and empties the other. The form owns the lists, while
 * the lookups only refer to them. Fields are reached by name through the base class, so the names
 * here must match those of the data set.
 */
#include "tdmdtttedittwoform.h"

#include "tdmdttteditoneform.h"
#include "twzclientquery.h"
#include "twzcodeboxlink.h"
#include "twzlookup.h"
#include "twzmemtablemodel.h"
#include "useraction.h"
#include "wztext.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>

namespace {

// A client query on the same server as the payee list, for one of the account lists.
std::unique_ptr<TWzClientQuery> accountList(TWzDataSetRef payees, const char* sql, const char* table) {
    // A payee list without a query gives no connection; the list is then set up but not fetched.
    auto query = std::make_unique<TWzClientQuery>(payees.query ? payees.query->Connection() : nullptr);
    query->SetSQL(sql);
    query->SetKeyFields("NAM;MA_HIEU");
    query->SetTableName(table);
    if (query->Connection())
        query->Fetch();
    return query;
}

// The owner deletes the lookup as its Qt child. The list stays the property of the caller, which
// here is the form's unique_ptr member. MA_HIEU is both the column searched and the one taken as
// the code.
TWzLookup* codeLookup(QObject* owner, TWzClientQuery* list, const QString& caption) {
    auto* lookup = new TWzLookup(owner);
    lookup->LookupDataSet = list;
    lookup->KeyField = lookup->SearchField = QStringLiteral("MA_HIEU");
    lookup->FormCapTion = caption;
    return lookup;
}

} // namespace

TDmDtttEditTwoForm::TDmDtttEditTwoForm(TWzDataSetRef dataSet, int editMode, QWidget* parent)
    : TDmEditDialog(dataSet, parent) {
    setObjectName(QStringLiteral("DmDtttEditTwoForm"));
    resize(687, 567);
    // The lists are loaded before any lookup is made, because codeLookup is given their raw
    // pointers.
    qDmKhoBac = accountList(dataSet, "select * from DVC_DMKHOBAC order by ma_hieu", "dvc_dmkhobac");
    qDmNganHang = accountList(dataSet, "select * from DVC_DMNGANHANG order by ma_hieu", "dvc_dmnganhang");
    qGuiTai = std::make_unique<TWzKbmMemTable>();
    FieldDef code;
    code.name = "MA_HIEU";
    code.type = ValueType::Int;
    FieldDef name;
    name.name = "ten_hieu";
    name.size = 30;
    // The codes 0 and 1 are compared as the texts "0" and "1" in cboTaiClick and CheckBeforeSave,
    // so a change here has to be made there too.
    qGuiTai->LoadRows({code, name}, {{0, "Gửi tại KBNN"}, {1, "Gửi tại ngân hàng"}});

    // The pattern of MA_HIEU also matches an empty text; that the code is filled in is checked
    // only in CheckBeforeSave.
    AddFields({
        FieldSpec("MA_HIEU", QStringLiteral("Mã đối tượng t.toán"))
            .Max(30)
            .Pattern(QStringLiteral("[0-9A-Za-z]{0,30}"))
            .Upper(),
        FieldSpec("TEN_HIEU", QStringLiteral("Tên đối tượng t.toán")),
        FieldSpec("DIA_CHI", QStringLiteral("Địa chỉ")),
        FieldSpec("MA_DB", QStringLiteral("Mã địa bàn")),
        FieldSpec("SO_TK", QStringLiteral("Số tài khoản")),
        FieldSpec("TAI_NH", QStringLiteral("Tên ngân hàng hoặc kho bạc")),
        FieldSpec("SO_CMND", QStringLiteral("Số CMND/MS thuế")),
        FieldSpec("NGAY_CAP", QStringLiteral("Ngày cấp"), Kind::Date),
        FieldSpec("NOI_CAP", QStringLiteral("Nơi cấp CMND")),
        FieldSpec("MA_NH", QStringLiteral("Mã ngân hàng")).Upper(),
        FieldSpec("MA_QHNS", QStringLiteral("Mã số QHNS")),
        FieldSpec("MA_NDKT", QStringLiteral("Mã NDKT")),
        FieldSpec("CHUONG", QStringLiteral("Mã chương")),
        FieldSpec("CQ_THU", QStringLiteral("Tên cơ quan quản lý thu")),
        FieldSpec("KBNN_HT", QStringLiteral("KBNN hạch toán")),
        FieldSpec("MA_CTMTDT", QStringLiteral("Mã CTMT")),
        FieldSpec("MA_CQTHU", QStringLiteral("Mã cơ quan thu")),
    });
    // The choices are taken from qGuiTai, so codes and captions are written down once: the pairs
    // are 0 for the treasury and 1 for the bank.
    std::vector<std::pair<int, QString>> places;
    for (int row = 0; row < qGuiTai->RecordCount(); ++row)
        places.emplace_back(static_cast<int>(qGuiTai->RowAt(row)[0].asInt()),
                            QString::fromStdString(qGuiTai->RowAt(row)[1].asText()));
    cboTai = AddChoice("TAI", QStringLiteral("Gửi tại NH hoặc kho bạc"), places);
    // Qt emits activated only when the user picks an entry, not when code sets the box, so loading
    // a record does not run cboTaiClick through this connection.
    connect(cboTai, &QComboBox::activated, this, [this] { cboTaiClick(); });
    AddFields({
        FieldSpec("MA_KBNN", QStringLiteral("Mã kho bạc Nhà nước")).Upper(),
        FieldSpec("MA_KBNN_HT", QStringLiteral("Mã KBNN hạch toán")).Upper(),
    });
    // Not every data set given to this form needs the column; the radio group is added only where
    // it is found.
    if (Ds->FieldColumn("loai_tt") >= 0)
        AddRadioGroup("loai_tt", QStringLiteral("Quyết định/Đợp đồng/Văn bản/Biên bản"),
                      {QStringLiteral("Quyết định phê duyệt kết quả lựa chọn nhà thầu "),
                       QStringLiteral("Hợp đồng/Quyết định (hỗ trợ, trợ cấp, đặt hàng, giao nhiệm vụ) "),
                       QStringLiteral("Văn bản/Biên bản nghiệm thu "),
                       QStringLiteral("Không có Quyết định/Đợp đồng/Văn bản/Biên bản")},
                      4);
    AddFields({
        FieldSpec("so_qd", QStringLiteral("Số")),
        FieldSpec("ngay_qd", QStringLiteral("Ngày"), Kind::Date),
        FieldSpec("ten_dv", QStringLiteral("Đơn vị/tổ chức/cá nhân")),
        FieldSpec("so_tien", QStringLiteral("Số tiền"), Kind::Amount),
    });

    // The lookups come after the fields, as accountLookup needs the boxes to exist. Both treasury
    // codes share one lookup and so one list.
    luDmKhoBac = codeLookup(this, qDmKhoBac.get(), QStringLiteral("Chọn kho bạc"));
    luDmnganhang = codeLookup(this, qDmNganHang.get(), QStringLiteral("Chọn ngân hàng"));
    accountLookup("MA_KBNN", luDmKhoBac);
    accountLookup("MA_KBNN_HT", luDmKhoBac);
    accountLookup("MA_NH", luDmnganhang);

    SetFirstBox("TEN_HIEU");
    setWindowTitle(PayeeCaption(editMode));
    // The defaults follow the start of the edit. In mode 1 KB_NH becomes 1 whatever it held; in
    // other modes it and loai_tt are filled only when empty, so stored values stay.
    BeginEdit(editMode);
    if (editMode == 1 || FieldText("KB_NH").isEmpty())
        SetField("KB_NH", 1);
    if (FieldText("loai_tt").isEmpty())
        SetField("loai_tt", 4);
}

TDmDtttEditTwoForm::~TDmDtttEditTwoForm() = default;

// Shows the form modally and returns once it is closed: true when it was accepted, false on any
// other way out. The form and its lists are gone by then.
bool TDmDtttEditTwoForm::Run(TWzDataSetRef dataSet, int editMode, QWidget* parent) {
    TDmDtttEditTwoForm form(dataSet, editMode, parent);
    return form.exec() == QDialog::Accepted;
}

// The account code boxes open their list on F5 only, and pass an empty box.
TWzCodeBoxLink* TDmDtttEditTwoForm::accountLookup(const char* field, TWzLookup* lookup) {
    auto* box = qobject_cast<QLineEdit*>(Box(field));
    // The cast gives null both for a missing box and for one that is not a line edit; no link is
    // made then.
    if (!box)
        return nullptr;
    auto* link = new TWzCodeBoxLink(box, lookup, QStringLiteral("MA_HIEU"), lookup->FormCapTion);
    link->ValidateOnExit = false;
    link->PopupWhenEmpty = false;
    // Captures the pointer and not a copy of the name, so `field` must stay valid as long as the
    // link; the callers pass string literals. An empty code is ignored and leaves the field as it
    // was.
    link->OnAccepted = [this, field](const QString& code) {
        if (!code.isEmpty())
            SetField(field, code);
    };
    return link;
}

// Treasury and bank code: only the one of the chosen place can be typed.
void TDmDtttEditTwoForm::cboTaiClick() {
    // With "0" only the treasury box is enabled, with "1" only the bank box, and with no place
    // chosen both are.
    const QString place = FieldText("TAI");
    if (QWidget* bank = Box("MA_NH"))
        bank->setEnabled(place != QLatin1String("0"));
    if (QWidget* treasury = Box("MA_KBNN"))
        treasury->setEnabled(place == QLatin1String("0") || place.isEmpty());
}

void TDmDtttEditTwoForm::CheckBeforeSave() {
    // Trims what the box shows before the first test, so surrounding blanks are not part of the
    // code.
    if (auto* code = qobject_cast<QLineEdit*>(Box("MA_HIEU")))
        code->setText(TrimText(code->text()));
    if (FieldBlank("MA_HIEU"))
        Refuse("MA_HIEU", QStringLiteral("Chưa vào mã đối tượng thanh toán"));
    if (FieldBlank("TEN_HIEU"))
        Refuse("TEN_HIEU", QStringLiteral("Chưa vào tên đối tượng thanh toán"));
    // Without an account number the place and its codes are neither required nor cleared.
    if (!FieldBlank("SO_TK")) {
        const QString place = FieldText("TAI");
        if (place.isEmpty())
            Refuse("TAI", QStringLiteral("Chưa vào gửi tại ngân hàng hay kho bạc"));
        if (place == QLatin1String("0") && FieldBlank("MA_KBNN"))
            Refuse("MA_KBNN", QStringLiteral("Chưa vào mã kho bạc"));
        if (place == QLatin1String("1") && FieldBlank("MA_NH"))
            Refuse("MA_NH", QStringLiteral("Chưa vào mã ngân hàng"));
        // A code typed before the place was changed can remain in the disabled box, so it is
        // emptied here: "0" clears MA_NH, otherwise MA_KBNN goes. MA_KBNN_HT is left alone.
        SetField(place == QLatin1String("0") ? "MA_NH" : "MA_KBNN", QVariant());
    }
    // Trims the field value itself; the trim at the top works on the text of the box.
    SetField("MA_HIEU", TrimText(FieldText("MA_HIEU")));
}
