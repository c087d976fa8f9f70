#pragma once
#include <QString>

class TTHDMDF;
class TWzKbmMemTable;

// A subordinate unit whose code the national unit list lacks: an administrator creates its national row (his
// unit as the superior body) and its listing under his unit for the working year, in one request.
namespace NewSubordinateUnit {

// What leaving the unit code box with such a code tells the user: while adding a unit, that it is created on
// saving; while changing one, that its code stays.
QString AddingNotice(const QString& code);
QString ChangingNotice(const QString& code);

// Sends the record's code, names, block and kind (fields MA_HIEU, TEN_HIEU, TEN_RG, MA_KHOI, LOAI_DV); the
// server's refusal ("Không có quyền...", "Mã đơn vị ... đã có ...") raises with its text.
void Create(TTHDMDF& dm, const TWzKbmMemTable& record);

} // namespace NewSubordinateUnit
