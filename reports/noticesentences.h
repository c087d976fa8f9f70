#pragma once
#include <QString>

#include <optional>

// The approval notices: four of the B01.x settlement reports and three of the social-insurance family.
enum class NoticeForm {
    B011, // B01.1/BCQT, regular activities
    B018, // B01.8/BCQT, an other funding source
    B014, // B01.4/BCQT, fees and charges
    B013, // B01.3/BCQT, secret expenses
    B06,  // B06/BHXH
    B061, // B06.1/BHXH
    B062, // B06.2/BHXH
};

// The sentences a notice prints around its figures: the basis (eight leading blanks), the announcement
// (seven), the caption in front of the amount in words and, on the B01.1 notice only, a second words caption.
struct NoticeSentences {
    QString canCu;                     // CAN_CU
    QString thongBao;                  // THONG_BAO
    QString tieuDeChu;                 // TIEUDECHU
    std::optional<QString> tieuDeChu2; // TIEUDECHU2; none on the notices that leave it empty
};

// The sentences of a notice for the notified unit's name, the approving unit's name (ten2) and, on the B01.8
// and B01.4 notices, the name of the funding source or fee item (extraName, empty for all of them). The
// wording is the Ministry's notices' as the program has always printed it, blanks included; the quarter (0
// for the whole year) changes the wording of B06.1 and B06.2 only.
NoticeSentences noticeSentences(NoticeForm form, int quarter, int year, const QString& unit,
                                const QString& ten2, const QString& extraName);
