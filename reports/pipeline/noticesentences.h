#pragma once
#include <QString>

#include <optional>

// The wording of one approval notice, held by its record (Notice). The texts may name {unit} (the notified
// unit), {ten2} (the approving unit), {extra} (the funding source or fee item, empty for all of them),
// {year} and {period} ("quí 2 năm 2025", or "năm 2025" for the whole year); any other name in braces is a
// fault of the record and raises std::logic_error.
struct NoticeWording {
    const char* basis{};                  // CAN_CU, after its eight leading blanks
    const char* announcement{};           // THONG_BAO, after its seven
    const char* caption{};                // TIEUDECHU, in front of the amount in words
    const char* quarterCaption = nullptr; // TIEUDECHU for one quarter, where it differs
    const char* caption2 = nullptr;       // TIEUDECHU2
};

// The sentences a notice prints around its figures: the basis (eight leading blanks), the announcement
// (seven), the caption in front of the amount in words and, where the notice has one, a second words caption.
struct NoticeSentences {
    QString canCu;                     // CAN_CU
    QString thongBao;                  // THONG_BAO
    QString tieuDeChu;                 // TIEUDECHU
    std::optional<QString> tieuDeChu2; // TIEUDECHU2; none on the notices that leave it empty
};

// The sentences of a notice for the quarter (0 for the whole year), the notified unit's name, the approving
// unit's name (ten2) and the funding source or fee item (extraName), blanks included as the wording has them.
NoticeSentences noticeSentences(const NoticeWording& wording, int quarter, int year, const QString& unit,
                                const QString& ten2, const QString& extraName);
