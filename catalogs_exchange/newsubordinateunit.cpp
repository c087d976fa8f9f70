/*
 * Words the two notices and sends the create request. Create copies the working year and five
 * record fields into the statement's parameters, then runs it over the data module's connection
 * pool.
 */
#include "newsubordinateunit.h"

#include "statements.h"
#include "tthdmdf.h"
#include "twzclientquery.h"

namespace NewSubordinateUnit {

QString AddingNotice(const QString& code) {
    return QStringLiteral(
               "Mã đơn vị %1 chưa có trong danh mục đơn vị toàn quốc: khi ghi, đơn vị cấp dưới mới "
               "được thêm vào danh mục này.\rBấm F5 để chọn một đơn vị đã có.")
        .arg(code);
}

QString ChangingNotice(const QString& code) {
    return QStringLiteral("Mã đơn vị %1 không có trong danh mục đơn vị toàn quốc, mã của đơn vị được giữ "
                          "nguyên.\rĐơn vị cấp dưới mới được thêm bằng nút Mới (F4).")
        .arg(code);
}

void Create(TTHDMDF& dm, const TWzKbmMemTable& record) {
    TWzClientQuery create(&dm.CnnPool);
    create.SetStatement(Statements::UnitCreateSubordinate);
    create.ParamByName("pnam").setValue(dm.M_Nam);
    // A parameter's name is "p" plus the field's name in lower case: MA_HIEU fills pma_hieu. A
    // field added here needs a parameter of that name in the statement.
    for (const char* field : {"MA_HIEU", "TEN_HIEU", "TEN_RG", "MA_KHOI", "LOAI_DV"})
        create.ParamByName(std::string("p") + QString::fromLatin1(field).toLower().toStdString())
            .setValue(record.FieldValue(field));
    create.Fetch();
}

} // namespace NewSubordinateUnit
