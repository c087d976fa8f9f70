#pragma once
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The six funding-source groups of a unit and year and their texts: a group's text is one token "+code;"
// per source, without separators ("+12;+13;"); a code belongs to the group whose text holds its token.
class FundingSourceGroups {
public:
    static constexpr int kGroupCount = 6;

    // One row of the groups form, in the form's order.
    struct Row {
        int group; // 1 .. 6, the column MA<group>
        const char* label;
        const char* memo;
        const char* button;
        const char* pickerCaption;
    };
    static const std::array<Row, kGroupCount>& Rows();

    // A source of the picker list: its code, whether it is a detail row ("C") and whether it is ticked.
    struct Pick {
        QString code;
        bool detail = true;
        bool ticked = false;
    };

    // "+" trimmed code ";".
    static QString Token(const QString& code);
    static bool Holds(const QString& groupText, const QString& code);
    // The texts of every group but `group`, joined: the tokens no longer free for it.
    static QString OtherGroupsText(const std::array<QString, kGroupCount>& texts, int group);
    // The group's new text: the tokens of the ticked detail rows, in the list's order.
    static QString Rebuild(const std::vector<Pick>& list);
};
