#pragma once
#include <string>
#include <string_view>
#include <vector>

// The notes editor's columns for the section of the focused line, told by the start of its `ma_ct`. Captions
// of the detail columns stay as the last section that set them; a section may also leave the customer columns
// as they were. The default value is the layout the editor opens with.
class NotesSectionLayout {
public:
    NotesSectionLayout();
    NotesSectionLayout(std::string_view maCt, const NotesSectionLayout& previous);

    // Among so_cuoi, so_dau, cot1 … cot7 and tong_cong, the shown ones; the rest are hidden.
    const std::vector<std::string>& shownAmounts() const { return shown_; }
    bool shows(std::string_view field) const;
    // The caption of cot1 … cot7; empty while no section has set it.
    const std::string& caption(int detail) const { return captions_[static_cast<std::size_t>(detail - 1)]; }
    bool customersShown() const { return customers_; }
    int lineBandWidth() const { return lineBand_; }
    // w: the current width of so_dau.
    int amountBandWidth(int w) const { return bandColumns_ * w + 20; }

private:
    std::vector<std::string> shown_;
    std::vector<std::string> captions_;
    bool customers_ = false;
    int lineBand_ = 600;
    int bandColumns_ = 2;
};
