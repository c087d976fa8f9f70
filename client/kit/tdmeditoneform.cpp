/*
 * Builds one dialog for several catalogues, with the source lookup supplying the data sets, the
 * label texts and the settings that decide which optional boxes appear. All boxes are created
 * first, the optional ones hidden, and then shown as the catalogue needs. Parent and group codes
 * are bound to pick lists through code links, whose accepted codes go into the row by SetField.
 * BeginEdit comes last, when boxes and links are in place.
 */
#include "tdmeditoneform.h"

#include "twzcodeboxlink.h"
#include "twzlookup.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// A read-only pick list over MA_HIEU of a data set.
TWzLookup* codeLookup(QObject* owner, TWzDataSetRef dataSet, const QString& caption) {
    auto* lookup = new TWzLookup(owner);
    lookup->LookupDataSet = dataSet;
    lookup->KeyField = QStringLiteral("MA_HIEU");
    lookup->SearchField = QStringLiteral("MA_HIEU");
    lookup->FormCapTion = caption;
    return lookup;
}

} // namespace

TDmEditOneForm::TDmEditOneForm(const TWzLookup& source, int editMode, QWidget* parent)
    : TDmEditDialog(source.LookupDataSet, parent) {
    setObjectName(QStringLiteral("DmEditOneForm"));
    resize(701, 249);
    const QString name = source.DMTEN_RG;
    const QString parentName = source.DMTEN_RGME;
    AddFields({
        FieldSpec("MA_HIEU", QStringLiteral("Mã ") + name)
            .Max(30)
            .Pattern(QStringLiteral("[0-9A-Za-z\\.]{0,30}"))
            .Upper(),
        FieldSpec("TEN_HIEU", QStringLiteral("Tên ") + name),
        FieldSpec("TEN_RG", QStringLiteral("Tên rút gọn")).Max(30),
        FieldSpec("CHITIET", QStringLiteral("Chi tiết")).Max(1).Upper(),
        FieldSpec("MA_NH", QStringLiteral("Mã Kho bạc")),
        FieldSpec("DVT", QStringLiteral("ĐVT")).Hidden(),
        FieldSpec("NHOM_TN", QStringLiteral("Thuộc nhóm, tiểu nhóm")).Upper().Hidden(),
        FieldSpec("MA_HIEU1", QStringLiteral("Thuộc ") + parentName).Upper().Hidden(),
        FieldSpec("TEN_HIEU1", QString()).Hidden().ReadOnly(),
        FieldSpec("MSNS", QStringLiteral("Mã số ĐVSDNS")),
        FieldSpec("TEN_DV", QStringLiteral("Tên đơn vị")),
        FieldSpec("KHONG_SD", QStringLiteral("Không sử dụng"), Kind::Check),
    });

    // Both lookups are made for every catalogue, even when the box they serve stays hidden; this
    // dialog owns them.
    luNTn = codeLookup(this, source.NtnDataSet, QStringLiteral("Chọn nhóm tiểu nhóm"));
    LuMe = codeLookup(this, source.LuLuDataSet, QStringLiteral("Chọn ") + parentName);
    // A blank DMSTT_ME means the catalogue has no parents: both parent boxes stay hidden and no
    // link is made.
    const bool parents = !source.DMSTT_ME.trimmed().isEmpty();
    SetFieldVisible("MA_HIEU1", parents);
    SetFieldVisible("TEN_HIEU1", parents);
    // Loai_nh 1 shows DVT and 3 shows NHOM_TN; with any other value, such as 2, both stay hidden.
    SetFieldVisible("DVT", source.Loai_nh == 1);
    SetFieldVisible("NHOM_TN", source.Loai_nh == 3);

    // The parent and group boxes take only codes of their lists; a new code is written into the row.
    auto link = [this](const char* field, TWzLookup* lookup) -> TWzCodeBoxLink* {
        auto* box = qobject_cast<QLineEdit*>(Box(field));
        // The data set may lack the field, in which case there is no box to link.
        if (!box)
            return nullptr;
        auto* codeLink = new TWzCodeBoxLink(box, lookup, QStringLiteral("MA_HIEU"), lookup->FormCapTion);
        codeLink->OnAccepted = [this, field](const QString& code) {
            // An unchanged code is not written again, which would needlessly put the row into
            // edit.
            if (code != FieldText(field).trimmed())
                SetField(field, code);
        };
        return codeLink;
    };
    // Either link can be null, so users of these members must test them.
    txtMa_Hieu1Link = parents ? link("MA_HIEU1", LuMe) : nullptr;
    txtNhom_TnLink = source.Loai_nh == 3 ? link("NHOM_TN", luNTn) : nullptr;

    setWindowTitle((editMode == 1 ? QStringLiteral("Thêm ") : QStringLiteral("Sửa ")) + name);
    BeginEdit(editMode);
}

bool TDmEditOneForm::Run(const TWzLookup& source, int editMode, QWidget* parent) {
    TDmEditOneForm form(source, editMode, parent);
    return form.exec() == QDialog::Accepted;
}
