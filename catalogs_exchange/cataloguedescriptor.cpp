/*
 * Builds the fixed descriptions from which a catalogue form takes its boxes, checks and lookups.
 * Small helpers make single boxes, two larger ones make the shapes that several catalogues share,
 * and each public function keeps its result in a local static, adjusting the shared shape where
 * its catalogue differs. Queries are held as pointers to members of the data module, so a
 * descriptor needs no data module to exist and must be combined with one before a query can be
 * used.
 */
#include "cataloguedescriptor.h"

#include "fieldcaptions.h"
#include "tthdmdf.h"

namespace {

using Kind = CatalogueBoxKind;

// Sets what differs between boxes and leaves the rest at the struct's defaults, so a box is
// toggled and has no length limit of its own unless the caller changes it afterwards. The field
// pointer is stored, not copied: pass a literal or other text that lives as long as the
// descriptor.
CatalogueBox box(const char* field, QString label, Kind kind = Kind::Text, QString allowed = {}) {
    CatalogueBox b;
    b.field = field;
    b.label = std::move(label);
    b.kind = kind;
    b.allowed = std::move(allowed);
    return b;
}

// A read-only box beside the one before it; the form fills it.
CatalogueBox nameBeside(const char* field) {
    // The name is not for typing, so it stays out of the edit-state switching. Its place in the
    // list matters, because `beside` refers to the box just before it.
    CatalogueBox b = box(field, {}, Kind::ReadOnly);
    b.toggled = false;
    b.beside = true;
    return b;
}

// The detail flag of funding sources and items: C or K, outside EnableEdits.
CatalogueBox detailFlag() {
    CatalogueBox b = box("CHITIET", QStringLiteral("Chi tiết"), Kind::Letter, QStringLiteral("CK"));
    b.toggled = false;
    return b;
}

// The shape shared by the code-and-name catalogues. The code comes first both among the boxes and
// among the required fields, so a record with both empty is reported for its code. A caller that
// appends a box has to decide whether lastBox moves too: it stays on TEN_HIEU unless set again.
CatalogueDescriptor twoBoxes(QString objectName, QString caption, TWzClientQuery TTHDMDF::*query,
                             QString codeLabel, QString nameLabel, QString codeMessage, QString nameMessage) {
    CatalogueDescriptor d;
    d.objectName = std::move(objectName);
    d.caption = std::move(caption);
    d.query = query;
    d.boxes = {box("MA_HIEU", std::move(codeLabel), Kind::Code), box("TEN_HIEU", std::move(nameLabel))};
    d.required = {{"MA_HIEU", std::move(codeMessage)}, {"TEN_HIEU", std::move(nameMessage)}};
    d.lastBox = "TEN_HIEU";
    return d;
}

// The shape shared by expense and revenue items. `query` is the catalogue being edited, while
// `parents` is the separate list against which the parent code in MA_HIEU1 is checked; the two
// must belong to the same kind of item.
CatalogueDescriptor items(QString objectName, QString caption, TWzClientQuery TTHDMDF::*query,
                          TWzClientQuery TTHDMDF::*parents) {
    CatalogueDescriptor d;
    d.objectName = std::move(objectName);
    d.caption = std::move(caption);
    d.query = query;
    // TEN_HIEU1 has to follow MA_HIEU1 directly, as it is drawn beside it and shows the parent's
    // name.
    d.boxes = {box("MA_HIEU", QStringLiteral("Mục, TM"), Kind::Code), box("TEN_HIEU", QStringLiteral("Tên")),
               box("MA_HIEU1", QStringLiteral("Thuộc mục"), Kind::Code), nameBeside("TEN_HIEU1"),
               detailFlag()};
    // MA_HIEU1 is not required, because a top-level item has no parent.
    d.required = {{"MA_HIEU", QStringLiteral("Chưa vào mục, tiểu mục")},
                  {"TEN_HIEU", QStringLiteral("Chưa vào tên mục")}};
    d.lastBox = "CHITIET";
    d.enableEdits = false;
    d.baseKeys = false;
    d.detailOnInsert = true;
    d.lookups = {
        {CatalogueLookupKind::ParentItem, "MA_HIEU1", parents, "MA_HIEU", QStringLiteral("Chọn mục")}};
    return d;
}

} // namespace

// The lambda runs on the first call and its result is kept for the rest of the program, so callers
// may hold the reference. C++ makes this initialisation happen once even if two threads arrive
// together. The other catalogues below are built the same way.
const CatalogueDescriptor& CatalogueDescriptor::Units() {
    static const CatalogueDescriptor d = [] {
        CatalogueDescriptor d;
        d.objectName = QStringLiteral("DMDVForm");
        d.caption = QStringLiteral("Danh mục đơn vị");
        d.query = &TTHDMDF::qdDMDV;
        CatalogueBox kind = box("LOAI_DV", QStringLiteral("Thuộc"), Kind::Choice);
        kind.toggled = false;
        // A choice's position is the value stored in LOAI_DV, so the order of these names carries
        // meaning: the first stands for 0, the second for 1. They are read once, when the
        // descriptor is first built.
        kind.choices = KnownValueNames("loai_dv");
        // The name box after MA_KHOI has a null field: it shows the block's name found by the
        // lookup and is bound to no column of this catalogue. Code that walks the boxes must allow
        // for a null field name.
        d.boxes = {box("MA_HIEU", QStringLiteral("Mã đơn vị"), Kind::Code),
                   box("TEN_HIEU", QStringLiteral("Tên đơn vị")),
                   box("TEN_RG", QStringLiteral("Tên rút gọn")),
                   box("MA_KHOI", QStringLiteral("Thuộc khối"), Kind::Code),
                   nameBeside(nullptr),
                   kind};
        d.required = {{"MA_HIEU", QStringLiteral("Chưa vào mã đơn vị cấp dưới")},
                      {"TEN_HIEU", QStringLiteral("Chưa vào tên đơn vị cấp dưới")},
                      {"TEN_RG", QStringLiteral("Chưa vào tên rút gọn")}};
        d.editBeforePost = true;
        d.unitResolve = true;
        // The keys differ between the two lookups: a unit code is sought in MA_DV2 of the national
        // list, a block code in MA_HIEU of the block catalogue.
        d.lookups = {{CatalogueLookupKind::NationalUnit, "MA_HIEU", &TTHDMDF::qDonvi, "MA_DV2",
                      QStringLiteral("Chọn đơn vị")},
                     {CatalogueLookupKind::Block, "MA_KHOI", &TTHDMDF::qdDMKHOI, "MA_HIEU",
                      QStringLiteral("Chọn khối")}};
        // Both lookup sources are listed here so that they are reopened with the form; a lookup
        // added above that needs fresh rows belongs here as well.
        d.reopened = {&TTHDMDF::qDonvi, &TTHDMDF::qdDMKHOI};
        return d;
    }();
    return d;
}

const CatalogueDescriptor& CatalogueDescriptor::Activities() {
    static const CatalogueDescriptor d = [] {
        CatalogueDescriptor d = twoBoxes(
            QStringLiteral("DMHDSNForm"), QStringLiteral("Danh mục hoạt động sự nghiệp"), &TTHDMDF::qdDMHDSN,
            QStringLiteral("Mã hoạt động sự nghiệp"), QStringLiteral("Tên hoạt động sự nghiệp"),
            QStringLiteral("Chưa vào mã hoạt động sự nghiệp"),
            QStringLiteral("Chưa vào tên hoạt động sự nghiệp"));
        // The short name becomes a third required box, so lastBox moves to it; otherwise leaving
        // TEN_HIEU would go to Post before the short name could be typed.
        d.boxes.push_back(box("TEN_RG", QStringLiteral("Tên rút gọn")));
        d.required.push_back({"TEN_RG", QStringLiteral("Chưa vào tên rút gọn")});
        d.lastBox = "TEN_RG";
        d.takesId = true;
        return d;
    }();
    return d;
}

const CatalogueDescriptor& CatalogueDescriptor::FundingSources() {
    static const CatalogueDescriptor d = [] {
        CatalogueDescriptor d = twoBoxes(
            QStringLiteral("DMNKPForm"), QStringLiteral("Danh mục nguồn kinh phí"), &TTHDMDF::qdDMNKPK2,
            QStringLiteral("Mã nguồn kinh phí"), QStringLiteral("Tên nguồn kinh phí"),
            QStringLiteral("Chưa vào mã nguồn kinh phí"), QStringLiteral("Chưa vào tên nguồn kinh phí"));
        CatalogueBox detail = detailFlag();
        // The flag stands after the name but the keyboard skips it, so TEN_HIEU rightly remains
        // the last box and leaving it goes to Post.
        detail.mouseOnly = true;
        d.boxes.push_back(detail);
        return d;
    }();
    return d;
}

const CatalogueDescriptor& CatalogueDescriptor::CapitalSources() {
    static const CatalogueDescriptor d = [] {
        CatalogueDescriptor d =
            twoBoxes(QStringLiteral("DMNVForm"), QStringLiteral("Danh mục nguồn vốn"), &TTHDMDF::qdDMNV,
                     QStringLiteral("Mã nguồn"), QStringLiteral("Tên nguồn"),
                     QStringLiteral("Chưa vào mã nguồn vốn"), QStringLiteral("Chưa vào tên nguồn vốn"));
        d.editBeforePost = true;
        return d;
    }();
    return d;
}

const CatalogueDescriptor& CatalogueDescriptor::Classifications() {
    static const CatalogueDescriptor d =
        twoBoxes(QStringLiteral("DMLKForm"), QStringLiteral("Danh mục loại khoản"), &TTHDMDF::qdDMLK,
                 QStringLiteral("Mã loại khoản"), QStringLiteral("Tên loại khoản"),
                 QStringLiteral("Chưa vào mã loại khoản"), QStringLiteral("Chưa vào tên loại khoản"));
    return d;
}

const CatalogueDescriptor& CatalogueDescriptor::Blocks() {
    static const CatalogueDescriptor d = [] {
        CatalogueDescriptor d =
            twoBoxes(QStringLiteral("DMKHOIForm"), QStringLiteral("Danh mục khối đơn vị"), &TTHDMDF::qdDMKHOI,
                     QStringLiteral("Mã khối đơn vị"), QStringLiteral("Tên khối đơn vị"),
                     QStringLiteral("Chưa vào mã khối đơn vị"), QStringLiteral("Chưa vào tên khối đơn vị"));
        d.editBeforePost = true;
        return d;
    }();
    return d;
}

const CatalogueDescriptor& CatalogueDescriptor::Accounts() {
    static const CatalogueDescriptor d = [] {
        CatalogueDescriptor d;
        d.objectName = QStringLiteral("DMTKForm");
        d.caption = QStringLiteral("Danh mục tài khoản");
        d.query = &TTHDMDF::qdDMTK;
        d.page = QStringLiteral("Cập nhật");
        // The number is a plain text box, not a Code box, so it is not put into upper case; its
        // length is capped at 8 characters here rather than by the field.
        CatalogueBox code = box("MA_HIEU", QStringLiteral("Số hiệu"));
        code.maxLength = 8;
        CatalogueBox name = box("TEN_HIEU", QStringLiteral("Tên tài khoản"));
        name.maxLength = 100;
        // The name is shown before the number, yet the required list below starts with the number:
        // a record lacking both is reported for its number first. The permitted letters and digits
        // are repeated in the record check's own table, so a change to either must be made in
        // both.
        d.boxes = {
            name, code, box("LOAI_TK", QStringLiteral("Loại tài khoản"), Kind::Letter, QStringLiteral("TC")),
            box("TK_DU_NCL", QStringLiteral("Dạng số dư"), Kind::Letter, QStringLiteral("TNCLK")),
            box("TRONG_BANG", QStringLiteral("Tài khoản trong bảng"), Kind::Digit, QStringLiteral("12"))};
        d.required = {{"MA_HIEU", QStringLiteral("Chưa vào số hiệu tài khoản")},
                      {"TEN_HIEU", QStringLiteral("Chưa vào tên tài khoản")}};
        // Adds the three letter checks after the required fields, so an empty balance form,
        // account kind or in-balance flag is refused although none is listed as required.
        d.accountLetters = true;
        d.enableEdits = false;
        d.closeQueryOnClose = true;
        return d;
    }();
    return d;
}

const CatalogueDescriptor& CatalogueDescriptor::ExpenseItems() {
    // Expense and revenue items differ in their titles and in their pair of queries; the rest
    // comes from items().
    static const CatalogueDescriptor d =
        items(QStringLiteral("DMMUCCHIFORM"), QStringLiteral("Danh mục mục chi"), &TTHDMDF::qdDMMUCCHI,
              &TTHDMDF::qdDMMUCCHI0);
    return d;
}

const CatalogueDescriptor& CatalogueDescriptor::RevenueItems() {
    static const CatalogueDescriptor d =
        items(QStringLiteral("DMMUCTHUFORM"), QStringLiteral("Danh mục mục thu"), &TTHDMDF::qdDMMUCTHU,
              &TTHDMDF::qdDMMUCTHU0);
    return d;
}
