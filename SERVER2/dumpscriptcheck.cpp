#include "dumpscriptcheck.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

constexpr const char* kHeader[] = {"--", "-- PostgreSQL database dump", "--"};
constexpr const char* kClosingLine = "-- PostgreSQL database dump complete";
// The only settings lines that may touch how psql splits the rest of the script: pg_dump's own.
constexpr const char* kAllowedEncoding = "SET client_encoding = 'UTF8'";
constexpr const char* kAllowedStrings = "SET standard_conforming_strings = on";
constexpr const char* kAllowedSearchPath = "SELECT pg_catalog.set_config('search_path', '', false)";

bool isIdentStart(unsigned char c) {
    return std::isalpha(c) || c == '_' || c >= 0x80;
}
bool isIdentChar(unsigned char c) {
    return isIdentStart(c) || std::isdigit(c) || c == '$';
}

bool containsNoCase(const std::string& text, const std::string& lowerNeedle) {
    return std::search(text.begin(), text.end(), lowerNeedle.begin(), lowerNeedle.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           }) != text.end();
}

std::string trimmed(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The words a statement starts with (upper-case) and what else it names, enough to judge it.
struct Statement {
    std::vector<std::string> words;
    bool names[4] = {}; // ON, PROGRAM, SET_CONFIG, a guarded setting
    std::string head;   // its first characters as written
    bool empty() const { return words.empty() && head.find_first_not_of(" \t\r\n") == std::string::npos; }
};

std::string judge(const Statement& s) {
    if (s.words.empty())
        return {};
    auto word = [&](size_t i) { return i < s.words.size() ? s.words[i] : std::string(); };
    const std::string first = word(0);
    for (const char* w : {"BEGIN", "START", "COMMIT", "END", "ROLLBACK", "ABORT", "SAVEPOINT", "RELEASE"})
        if (first == w)
            return "điều khiển giao dịch (" + first + ")";
    if (first == "PREPARE" && word(1) == "TRANSACTION")
        return "điều khiển giao dịch (PREPARE TRANSACTION)";
    if (first == "LOAD" || first == "COPY")
        return "lệnh " + first;
    if (first == "CREATE" || first == "ALTER" || first == "DROP" || first == "COMMENT" ||
        first == "SECURITY") {
        size_t i = 1;
        while (word(i) == "OR" || word(i) == "REPLACE" || word(i) == "TRUSTED" || word(i) == "PROCEDURAL" ||
               word(i) == "ON" || word(i) == "LABEL")
            ++i;
        for (const char* kind : {"ROLE", "USER", "GROUP", "DATABASE", "EXTENSION", "LANGUAGE", "SYSTEM",
                                 "TABLESPACE", "SUBSCRIPTION", "EVENT", "SERVER"})
            if (word(i) == kind)
                return "lệnh " + first + " " + kind;
    }
    if ((first == "GRANT" || first == "REVOKE") && !s.names[0])
        return "cấp quyền vai trò (" + first + " không có ON)";
    const std::string head = trimmed(s.head);
    if (first == "SET" || first == "RESET") {
        size_t i = 1;
        while (word(i) == "SESSION" || word(i) == "LOCAL")
            ++i;
        if (word(i) == "ROLE" || word(i) == "AUTHORIZATION" ||
            (word(1) == "SESSION" && word(2) == "AUTHORIZATION"))
            return "đổi vai trò của phiên (" + first + " ROLE)";
    }
    if (s.names[2] && head != kAllowedSearchPath)
        return "gọi set_config";
    if (s.names[3] && head != kAllowedEncoding && head != kAllowedStrings)
        return "đổi cách đọc script (client_encoding, standard_conforming_strings)";
    return {};
}

class Scanner {
public:
    explicit Scanner(std::ostream* out) : out_(out) {}

    std::string run(std::istream& in) {
        std::string line;
        while (std::getline(in, line)) {
            ++lineNo_;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (std::string why = scanLine(line); !why.empty())
                return why + " (dòng " + std::to_string(lineNo_) + ")";
        }
        if (lineNo_ < 3)
            return "không phải script của pg_dump";
        if (state_ != State::Normal || !current_.empty())
            return "script bị cắt ngang";
        if (!complete_)
            return "thiếu dòng kết thúc của pg_dump";
        if (!restrictKey_.empty() && !unrestricted_)
            return "thiếu \\unrestrict";
        return {};
    }

private:
    enum class State { Normal, Single, EString, Double, Dollar, LineComment, Block };

    std::string scanLine(const std::string& line) {
        if (lineNo_ <= 3) {
            if (line != kHeader[lineNo_ - 1])
                return "không phải script của pg_dump";
            return emit(line);
        }
        const bool atTop = state_ == State::Normal && current_.empty();
        if (atTop && line == kClosingLine) {
            complete_ = true;
            return emit(line);
        }
        if (atTop && !line.empty() && line[0] == '\\')
            return restrictLine(line);
        if ((containsNoCase(line, "client_encoding") ||
             containsNoCase(line, "standard_conforming_strings")) &&
            line != std::string(kAllowedEncoding) + ";" && line != std::string(kAllowedStrings) + ";")
            return "đổi cách đọc script (client_encoding, standard_conforming_strings)";
        for (size_t i = 0; i < line.size(); ++i) {
            if (std::string why = step(line, i); !why.empty())
                return why;
        }
        endWord();
        if (state_ == State::LineComment)
            state_ = State::Normal;
        addHead('\n');
        return emit(line);
    }

    // pg_dump brackets its script with "\restrict KEY" and "\unrestrict KEY"; nothing else of psql's own.
    std::string restrictLine(const std::string& line) {
        auto keyAfter = [&](const std::string& command) -> std::string {
            if (line.rfind(command, 0) != 0)
                return {};
            std::string key = line.substr(command.size());
            bool plain = !key.empty() &&
                         std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c); });
            return plain ? key : std::string();
        };
        if (std::string key = keyAfter("\\restrict ");
            !key.empty() && restrictKey_.empty() && !anyStatement_) {
            restrictKey_ = key;
            return {};
        }
        if (std::string key = keyAfter("\\unrestrict ");
            !key.empty() && key == restrictKey_ && complete_ && !unrestricted_) {
            unrestricted_ = true;
            return {};
        }
        return "lệnh riêng của psql";
    }

    std::string step(const std::string& line, size_t& i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        const char next = i + 1 < line.size() ? line[i + 1] : '\0';
        switch (state_) {
        case State::LineComment:
            return {};
        case State::Block:
            if (c == '*' && next == '/') {
                ++i;
                if (--blockDepth_ == 0)
                    state_ = State::Normal;
            } else if (c == '/' && next == '*') {
                ++i;
                ++blockDepth_;
            }
            return {};
        default:
            break;
        }
        if (state_ != State::Normal || !((c == '-' && next == '-') || (c == '/' && next == '*')))
            addHead(static_cast<char>(c));
        switch (state_) {
        case State::Single:
            if (c == '\'')
                state_ = State::Normal; // a doubled quote reopens at once: same result
            return {};
        case State::EString:
            if (c == '\\' && i + 1 < line.size()) {
                addHead(next);
                ++i;
            } else if (c == '\'') {
                state_ = State::Normal;
            }
            return {};
        case State::Double:
            if (c == '"')
                state_ = State::Normal;
            return {};
        case State::Dollar:
            if (c == '$' && line.compare(i, dollarTag_.size(), dollarTag_) == 0) {
                for (size_t k = 1; k < dollarTag_.size(); ++k)
                    addHead(line[i + k]);
                i += dollarTag_.size() - 1;
                state_ = State::Normal;
            }
            return {};
        default:
            break;
        }
        if (c == '\\')
            return "lệnh riêng của psql";
        if (c == '-' && next == '-') {
            endWord();
            state_ = State::LineComment;
            return {};
        }
        if (c == '/' && next == '*') {
            endWord();
            ++i;
            state_ = State::Block;
            blockDepth_ = 1;
            return {};
        }
        if (c == '\'') {
            bool escaped = word_ == "E";
            if (escaped)
                word_.clear();
            endWord();
            state_ = escaped ? State::EString : State::Single;
            return {};
        }
        if (c == '$' && word_.empty()) {
            size_t end = i + 1;
            if (end < line.size() && isIdentStart(static_cast<unsigned char>(line[end])))
                while (end < line.size() && isIdentChar(static_cast<unsigned char>(line[end])) &&
                       line[end] != '$')
                    ++end;
            if (end < line.size() && line[end] == '$') {
                dollarTag_ = line.substr(i, end - i + 1);
                for (size_t k = i + 1; k <= end; ++k)
                    addHead(line[k]);
                i = end;
                state_ = State::Dollar;
                return {};
            }
        }
        if (isIdentChar(c) && (!word_.empty() || isIdentStart(c) || std::isdigit(c))) {
            word_ += static_cast<char>(std::toupper(c));
            return {};
        }
        endWord();
        if (c == '"') {
            current_.words.push_back("\"");
            state_ = State::Double;
        } else if (c == '(') {
            ++depth_;
        } else if (c == ')') {
            --depth_;
        } else if (c == ';' && depth_ <= 0) {
            return endStatement();
        }
        return {};
    }

    void endWord() {
        if (word_.empty())
            return;
        if (isIdentStart(static_cast<unsigned char>(word_[0]))) {
            if (word_ == "ON")
                current_.names[0] = true;
            else if (word_ == "PROGRAM")
                current_.names[1] = true;
            else if (word_ == "SET_CONFIG")
                current_.names[2] = true;
            else if (word_ == "CLIENT_ENCODING" || word_ == "STANDARD_CONFORMING_STRINGS")
                current_.names[3] = true;
            if (current_.words.size() < 8)
                current_.words.push_back(word_);
        }
        word_.clear();
    }

    std::string endStatement() {
        if (!current_.head.empty() && current_.head.back() == ';')
            current_.head.pop_back();
        std::string why = judge(current_);
        if (why.empty() && !current_.words.empty() && complete_)
            why = "lệnh sau dòng kết thúc của pg_dump";
        anyStatement_ = anyStatement_ || !current_.words.empty();
        current_ = Statement();
        depth_ = 0;
        return why;
    }

    void addHead(char c) {
        if (current_.head.size() < 128 &&
            !(current_.head.empty() && std::isspace(static_cast<unsigned char>(c))))
            current_.head += c;
    }

    std::string emit(const std::string& line) {
        if (out_)
            *out_ << line << '\n';
        return {};
    }

    std::ostream* out_;
    long lineNo_ = 0;
    State state_ = State::Normal;
    int blockDepth_ = 0;
    int depth_ = 0;
    std::string dollarTag_;
    std::string word_;
    Statement current_;
    bool anyStatement_ = false;
    bool complete_ = false;
    std::string restrictKey_;
    bool unrestricted_ = false;
};

} // namespace

std::string DumpScriptCheck::check(std::istream& in, std::ostream* out) {
    return Scanner(out).run(in);
}
