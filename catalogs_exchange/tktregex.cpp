/*
 * Wraps PCRE2's 8-bit functions: the constructor compiles the pattern, the const methods run it
 * and the destructor frees it. Patterns are compiled without options, so matches() is true for a
 * match anywhere in the subject unless the pattern has anchors. A matching error counts as no
 * match.
 */
#include "tktregex.h"

// Must precede the include: it maps the generic pcre2 names to the 8-bit ones, as the header's
// pcre2_real_code_8 expects.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <stdexcept>

namespace {

using MatchData = std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)>;

MatchData matchDataFor(const pcre2_code* code) {
    return MatchData(pcre2_match_data_create_from_pattern(code, nullptr), pcre2_match_data_free);
}

PCRE2_SPTR units(std::string_view text) {
    return reinterpret_cast<PCRE2_SPTR>(text.data());
}

} // namespace

TktRegex::TktRegex(std::string_view pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(units(pattern), pattern.size(), 0, &error, &offset, nullptr);
    if (!code_)
        throw std::logic_error("Biểu thức chính quy sai: " + std::string(pattern));
    pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
}

TktRegex::~TktRegex() {
    pcre2_code_free(code_);
}

bool TktRegex::search(std::string_view subject, std::vector<std::string_view>& groups) const {
    MatchData data = matchDataFor(code_);
    int count = pcre2_match(code_, units(subject), subject.size(), 0, 0, data.get(), nullptr);
    groups.clear();
    if (count <= 0)
        return false;
    // The groups are views into subject and last no longer than its buffer. count ends at the
    // highest group that took part, so trailing unmatched groups are absent, while unmatched ones
    // in between become empty views.
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data.get());
    for (int i = 0; i < count; ++i) {
        if (offsets[2 * i] == PCRE2_UNSET)
            groups.emplace_back();
        else
            groups.push_back(subject.substr(offsets[2 * i], offsets[2 * i + 1] - offsets[2 * i]));
    }
    return true;
}

bool TktRegex::matches(std::string_view subject) const {
    MatchData data = matchDataFor(code_);
    return pcre2_match(code_, units(subject), subject.size(), 0, 0, data.get(), nullptr) > 0;
}

std::string TktRegex::replaceAll(std::string_view subject, std::string_view replacement) const {
    std::string out;
    MatchData data = matchDataFor(code_);
    size_t pos = 0;
    while (pos <= subject.size() &&
           pcre2_match(code_, units(subject), subject.size(), pos, 0, data.get(), nullptr) > 0) {
        const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data.get());
        out.append(subject.substr(pos, offsets[0] - pos));
        out.append(replacement);
        // An empty match copies one byte and steps past it, or the loop would never advance: "x*"
        // on "ab" with "-" gives "-a-b-".
        if (offsets[1] == offsets[0]) {
            if (offsets[0] < subject.size())
                out += subject[offsets[0]];
            pos = offsets[0] + 1;
        } else {
            pos = offsets[1];
        }
    }
    if (pos < subject.size())
        out.append(subject.substr(pos));
    return out;
}
