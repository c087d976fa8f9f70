/*
 * Decides whether a catalogue's current row may be posted, returning the first fault found or
 * nothing. Required fields come first, then, for descriptors that ask for it, a fixed table of
 * letter checks; the row is only read.
 */
#include "cataloguerecordcheck.h"

#include "cataloguedescriptor.h"
#include "twzkbmmemtable.h"

namespace {

QString fieldText(const TWzKbmMemTable& row, const char* field) {
    // Null and empty text both come back empty, so the callers need a single test.
    const Value& v = row.FieldValue(field);
    return v.isNull() ? QString() : QString::fromStdString(v.toText());
}

struct LetterCheck {
    const char* field;
    const char* letters;
    const char* message;
};

// Table order decides which message appears when several flags are wrong: balance form, then
// account kind, then in-balance flag.
const LetterCheck kAccountLetters[] = {
    {"TK_DU_NCL", "NCKTL",
     "Dạng số dư phải là N-Dư nợ;C-Dư có,L-Lưỡng tính, T-Triệt tiêu hoặc K-Không có số dư"},
    {"LOAI_TK", "TC", "Loại tài khoản phải là T-Tổng hợp;C-Chi tiết"},
    {"TRONG_BANG", "12", "Tài khoản trong bảng: 1-Trong bảng;2-Ngoài bảng"},
};

} // namespace

std::optional<CatalogueRecordCheck::Fault>
CatalogueRecordCheck::validateRecord(const CatalogueDescriptor& descriptor, const TWzKbmMemTable& row) {
    for (const RequiredField& required : descriptor.required) {
        if (fieldText(row, required.field).isEmpty())
            return Fault{QString::fromLatin1(required.field), required.message};
    }
    if (descriptor.accountLetters) {
        for (const LetterCheck& check : kAccountLetters) {
            const QString text = fieldText(row, check.field);
            // The empty test is needed because contains() is true for an empty string.
            if (text.isEmpty() || !QString::fromLatin1(check.letters).contains(text))
                return Fault{QString(), QString::fromUtf8(check.message)};
        }
    }
    return std::nullopt;
}
