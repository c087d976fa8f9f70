/*
 * Converts parameter values to stored text and back; the readers trim first and answer unreadable
 * text with zero or nullopt instead of an exception.
 */
#include "sysvarvalues.h"

#include "wztext.h"

QString SysvarValues::FromText(const QString& text) {
    return TrimText(text);
}

QString SysvarValues::FromNumber(const Decimal& number) {
    return QString::fromStdString(number.toString());
}

Decimal SysvarValues::ToNumber(const QString& stored) {
    try {
        return Decimal::parse(TrimText(stored).toStdString());
    } catch (const std::exception&) {
        return Decimal();
    }
}

QString SysvarValues::FromInteger(int value) {
    return QString::number(value);
}

std::optional<int> SysvarValues::ToInteger(const QString& stored) {
    bool ok = false;
    const int value = TrimText(stored).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString SysvarValues::FromChoice(int index) {
    return FromInteger(index + 1);
}

std::optional<int> SysvarValues::ToChoice(const QString& stored, int itemCount) {
    const auto value = ToInteger(stored);
    // Stored choices count from 1: with three items "3" gives index 2, while "0" and "4" give
    // nullopt.
    if (!value || *value < 1 || *value > itemCount)
        return std::nullopt;
    return *value - 1;
}
