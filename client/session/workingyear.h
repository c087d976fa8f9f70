#pragma once
#include <QString>

#include <vector>

// How the working year is settled after the first log-on, from the years the unit's expense-item catalogue
// holds, and the main window's caption that names unit and year.
class WorkingYear {
public:
    // The lowest year the year lists show.
    static constexpr int kLowestYear = 1001;

    struct Choice {
        int year = 0;
        bool offerFirstYear = false; // the unit has no year: offer to create one, preset with `year`
        friend bool operator==(const Choice&, const Choice&) = default;
    };

    // yearsNewestFirst as the start-up lists them. Today's year when the unit has it, else its newest year;
    // with none, the session's year stays and the creation of a first year is offered. The session then runs
    // with that year whatever year the user creates.
    static Choice AtStartUp(const std::vector<int>& yearsNewestFirst, int todaysYear, int sessionYear);

    // "TỔNG HỢP BÁO CÁO TÀI CHÍNH VÀ BÁO CÁO QUYẾT TOÁN. " + the unit's name in capitals + ". NĂM " + year.
    static QString Caption(const QString& unitName, int year);
};
