/*
 * Converts between stored values and the text or variants that grids and editors handle. Display
 * goes by the type of the value itself, while typed text is read by the type of the field.
 * FieldValueFromVariant converts booleans, integers and dates directly and sends other variants
 * through ParseFieldText, so both ways in follow the same typing rules.
 */
#include "fieldtext.h"

#include "dataerror.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace {

QString dateText(const Date& d) {
    return QStringLiteral("%1/%2/%3")
        .arg(d.day, 2, 10, QChar('0'))
        .arg(d.month, 2, 10, QChar('0'))
        .arg(d.year, 4, 10, QChar('0'));
}

QString timestampText(const Timestamp& t) {
    return dateText(t.date) + QStringLiteral(" %1:%2:%3")
                                  .arg(t.hour, 2, 10, QChar('0'))
                                  .arg(t.minute, 2, 10, QChar('0'))
                                  .arg(t.second, 2, 10, QChar('0'));
}

// "d/M/yyyy" as users type it, or ISO.
Date parseDate(const QString& text, const FieldDef& field) {
    // Day and month may have one or two digits, but the year needs four.
    static const QRegularExpression dayFirst(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})$)"));
    auto match = dayFirst.match(text);
    if (match.hasMatch()) {
        const int day = match.captured(1).toInt(), month = match.captured(2).toInt(),
                  year = match.captured(3).toInt();
        // An impossible date such as 31/2/2024 is not tried as ISO; it goes straight to the error
        // at the end.
        if (Date::isValid(year, month, day))
            return Date::make(year, month, day);
    } else {
        // The parser's own error is dropped so that the user gets the message naming the column.
        try {
            return Date::parse(text.toStdString());
        } catch (const DataError&) {
        }
    }
    throw DataError("Ngày không hợp lệ ở cột \"" + field.name + "\": " + text.toStdString());
}

[[noreturn]] void notANumber(const QString& text, const FieldDef& field) {
    throw DataError("Số không hợp lệ ở cột \"" + field.name + "\": " + text.toStdString());
}

} // namespace

bool IsNumericField(const FieldDef& field) {
    return field.type == ValueType::Int || field.type == ValueType::Decimal ||
           field.type == ValueType::Double;
}

QString FieldDisplayText(const Value& value, const FieldDef& field, const Decimal::DisplayFormat& amounts) {
    switch (value.type()) {
    case ValueType::Null:
        return {};
    case ValueType::Decimal: {
        Decimal::DisplayFormat format = amounts;
        // A negative count means the caller fixed no decimals, so the field's scale decides: with
        // scale 2, -1 becomes 2, while an explicit 0 stays 0.
        if (format.decimals < 0 && field.scale > 0)
            format.decimals = field.scale;
        return QString::fromStdString(value.asDecimal().toDisplay(format));
    }
    case ValueType::Double:
        // Fifteen significant digits hide binary rounding noise, so 0.1 shows as "0,1".
        return QString::number(value.asDouble(), 'g', 15).replace(QChar('.'), QChar(','));
    case ValueType::Date:
        return dateText(value.asDate());
    case ValueType::Timestamp:
        return timestampText(value.asTimestamp());
    case ValueType::Bytes:
        return QStringLiteral("<Nhị phân>");
    default:
        return QString::fromStdString(value.toText());
    }
}

QString FieldEditText(const Value& value, const FieldDef& field) {
    if (value.type() == ValueType::Decimal)
        return QString::fromStdString(value.asDecimal().toDisplay());
    return FieldDisplayText(value, field);
}

Value ParseFieldText(const QString& typed, const FieldDef& field) {
    const QString text = typed.trimmed();
    // Blank input is null except in a Text field, which stores exactly what was typed, surrounding
    // spaces included.
    if (text.isEmpty() && field.type != ValueType::Text)
        return {};
    switch (field.type) {
    case ValueType::Text:
        return Value(typed.toStdString());
    case ValueType::Int: {
        bool ok = false;
        // Dots count as thousands separators, so "1.234" is read as 1234.
        const qlonglong n = QString(text).remove(QChar('.')).toLongLong(&ok);
        if (!ok)
            notANumber(text, field);
        return Value(static_cast<std::int64_t>(n));
    }
    case ValueType::Decimal:
        try {
            return Value(Decimal::parseDisplay(text.toStdString()));
        } catch (const DataError&) {
            notANumber(text, field);
        }
    case ValueType::Double: {
        bool ok = false;
        // Grouping dots must go before the comma becomes the decimal point: "1.234,5" turns into
        // "1234,5" and then "1234.5".
        const double d = QString(text).remove(QChar('.')).replace(QChar(','), QChar('.')).toDouble(&ok);
        if (!ok)
            notANumber(text, field);
        return Value(d);
    }
    case ValueType::Bool: {
        const QString lower = text.toLower();
        if (lower == "1" || lower == "true" || lower == QStringLiteral("có"))
            return Value(true);
        if (lower == "0" || lower == "false" || lower == QStringLiteral("không"))
            return Value(false);
        throw DataError("Giá trị đúng/sai không hợp lệ ở cột \"" + field.name + "\": " + text.toStdString());
    }
    case ValueType::Date:
        return Value(parseDate(text, field));
    case ValueType::Timestamp: {
        // Only the date is rewritten to ISO; everything after the first space is passed on as the
        // time. "5/3/2024 14:30" is split into "5/3/2024" and "14:30", and a date alone is parsed
        // without a time.
        const QString datePart = text.section(QChar(' '), 0, 0);
        const QString timePart = text.section(QChar(' '), 1);
        const Date date = parseDate(datePart, field);
        return Value(
            Timestamp::parse(date.toIso() + (timePart.isEmpty() ? "" : " " + timePart.toStdString())));
    }
    default:
        return Value(typed.toStdString()).convertTo(field.type);
    }
}

// The variant's type selects the conversion, and the result is then brought to the field's type;
// an invalid or null variant gives a null value.
Value FieldValueFromVariant(const QVariant& variant, const FieldDef& field) {
    if (!variant.isValid() || variant.isNull())
        return {};
    switch (variant.typeId()) {
    case QMetaType::Bool:
        if (field.type == ValueType::Bool)
            return Value(variant.toBool());
        // A check box on a field that is not Bool goes in as 1 or 0.
        return Value(std::int64_t{variant.toBool() ? 1 : 0}).convertTo(field.type);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Value(static_cast<std::int64_t>(variant.toLongLong())).convertTo(field.type);
    case QMetaType::QDate: {
        const QDate d = variant.toDate();
        return Value(Date::make(d.year(), d.month(), d.day())).convertTo(field.type);
    }
    default:
        return ParseFieldText(variant.toString(), field);
    }
}
