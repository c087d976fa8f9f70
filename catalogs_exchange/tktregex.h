#pragma once
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

// A compiled PCRE2 pattern (JIT when available). Safe to share between threads: each call makes its own
// match data. A pattern that does not compile is a program error and raises std::logic_error.
class TktRegex {
public:
    explicit TktRegex(std::string_view pattern);
    ~TktRegex();
    TktRegex(const TktRegex&) = delete;
    TktRegex& operator=(const TktRegex&) = delete;

    // The groups of the first match (group 0 is the whole match); false when there is none.
    bool search(std::string_view subject, std::vector<std::string_view>& groups) const;
    bool matches(std::string_view subject) const;
    std::string replaceAll(std::string_view subject, std::string_view replacement) const;

private:
    pcre2_real_code_8* code_;
};
