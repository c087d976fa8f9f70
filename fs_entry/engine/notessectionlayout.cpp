/*
 * Decides from the start of a line code which amount fields a section shows, with their captions,
 * band sizes and customer setting. A table of prefixes supplies the values, and a fallback covers
 * codes without an entry. A new layout is built from the one before it, because captions and the
 * customer setting can carry over. The result therefore depends on the order in which sections are
 * visited.
 */
#include "notessectionlayout.h"

#include <algorithm>

namespace {

enum class Customers { Hidden, Shown, Unchanged };

// In each entry `bandColumns` equals the number of fields shown: 6 details plus the total make 7,
// and 0 details mean the two plain fields. Keep them in step when adding a section.
struct Section {
    std::vector<std::string_view> prefixes;
    int details; // cot1 … cotN shown; 0: so_cuoi and so_dau
    bool total;  // tong_cong shown
    std::vector<std::string_view> captions;
    int bandColumns;
    int lineBand;
    Customers customers;
};

const std::vector<std::string_view> kBookValue = {"Số cuối năm - Giá trị ghi sổ", "Số cuối năm - Dự phòng",
                                                  "Số đầu năm - Giá trị ghi sổ", "Số đầu năm - Dự phòng"};

const std::vector<Section>& sections() {
    static const std::vector<Section> table = {
        {{"302", "307"}, 4, false, kBookValue, 4, 600, Customers::Hidden},
        {{"303"}, 4, false, kBookValue, 4, 600, Customers::Unchanged},
        {{"304"}, 4, false, kBookValue, 4, 1000, Customers::Shown},
        {{"306", "313"}, 0, false, {}, 2, 1000, Customers::Shown},
        {{"3081", "30X"},
         4,
         false,
         {"Số cuối năm - Giá gốc", "Số cuối năm - Dự phòng (nếu có)", "Số đầu năm - Giá gôc",
          "Số đầu năm - Dự phòng (nếu có)"},
         4,
         600,
         Customers::Hidden},
        {{"30911"},
         6,
         true,
         {"Nhà, công trình xây dựng", "Vật kiến trúc", "Phương tiện vận tải", "Máy móc, thiết bị",
          "Cây lâu năm, súc vật làm việc và/hoặc cho sản phẩm", "Tài sản cố định hữu hình khác"},
         7,
         600,
         Customers::Hidden},
        {{"30921"},
         6,
         true,
         {"Quyền sử dụng đất", "Quyền tác giả và quyền liên quan đến quyền tác giả",
          "Quyền sở hữu công nghiệp", "Quyền đối với giống cây trồng", "Phần mềm ứng dụng",
          "Tài sản cố định vô hình khác"},
         7,
         600,
         Customers::Hidden},
        {{"3101"},
         5,
         true,
         {"TSHT đường bộ", "TSHT đường sắt quốc gia", "TSHT đường thủy nội địa", "TSHT hàng hải",
          "TSHT đường hàng không"},
         6,
         600,
         Customers::Hidden},
    };
    return table;
}

const Section kOther = {{}, 0, false, {}, 2, 600, Customers::Hidden};

// The first matching prefix wins, so a longer prefix must stand before a shorter one that it
// begins with. "30911" finds its own entry, while "3091" matches none and gets the fallback.
const Section& sectionOf(std::string_view maCt) {
    for (const auto& s : sections())
        for (auto prefix : s.prefixes)
            if (maCt.starts_with(prefix))
                return s;
    return kOther;
}

} // namespace

// The seven caption slots are created here and handed on from layout to layout. The next
// constructor writes them by index, so a section may have at most seven captions.
NotesSectionLayout::NotesSectionLayout() : shown_{"so_cuoi", "so_dau"}, captions_(7) {}

NotesSectionLayout::NotesSectionLayout(std::string_view maCt, const NotesSectionLayout& previous)
    : captions_(previous.captions_) {
    const Section& s = sectionOf(maCt);
    if (s.details == 0) {
        shown_ = {"so_cuoi", "so_dau"};
    } else {
        for (int i = 1; i <= s.details; ++i)
            shown_.push_back("cot" + std::to_string(i));
    }
    if (s.total)
        shown_.push_back("tong_cong");
    // Slots beyond the section's own captions keep the earlier text: going from 30911 to 302
    // replaces the first four and leaves the fifth and sixth.
    for (std::size_t i = 0; i < s.captions.size(); ++i)
        captions_[i] = std::string(s.captions[i]);
    // Section 303 takes over the previous state: customers stay shown after 304 and hidden after
    // 302.
    customers_ = s.customers == Customers::Unchanged ? previous.customers_ : s.customers == Customers::Shown;
    lineBand_ = s.lineBand;
    bandColumns_ = s.bandColumns;
}

bool NotesSectionLayout::shows(std::string_view field) const {
    return std::find(shown_.begin(), shown_.end(), field) != shown_.end();
}
