/*
 * Parses the statement files once into a list of statements, an index from name to list position
 * and a list of writable tables; all lookups then read these without changing them. The
 * constructor goes through each file line by line, collects text for the statement that is open,
 * and finishes it when the next name or table header or the end of the file comes. Finishing scans
 * the parameters and sets the plain-read flag, so neither is worked out again at run time. A bad
 * header throws at once, so no half-read catalogue comes into use.
 */
#include "statementcatalogue.h"

#include "asciitext.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <stdexcept>

std::vector<std::string_view> embeddedStatementFiles();
std::vector<std::string_view> embeddedFigureStatements();

namespace {

bool startsWith(const std::string& s, std::string_view prefix) {
    return s.rfind(prefix, 0) == 0;
}

bool isIdentifier(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0])))
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

// "150060, 40060" → {150060, 40060}; anything but positive numbers separated by commas is refused.
std::vector<long long> parseReportIds(const std::string& list) {
    std::vector<long long> ids;
    std::istringstream items(list);
    std::string item;
    while (std::getline(items, item, ',')) {
        item = trimBlanks(item);
        // The limit of 12 digits keeps stoll within the range of long long. An empty item, as in
        // "1,,2", is refused too.
        if (item.empty() || item.size() > 12 || !std::all_of(item.begin(), item.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            }))
            throw std::invalid_argument("Mã báo cáo không hợp lệ trong dòng @rid: " + list);
        ids.push_back(std::stoll(item));
    }
    // Reached only for a wholly empty list, for which getline yields no item; a list of blanks has
    // already failed in the loop.
    if (ids.empty())
        throw std::invalid_argument("Dòng @rid không có mã báo cáo");
    return ids;
}

// "dxBarButton62Click, KiemTraSL" → {"dxBarButton62Click", "KiemTraSL"}.
std::vector<std::string> parseMenuCommands(const std::string& list) {
    std::vector<std::string> methods;
    std::istringstream items(list);
    std::string item;
    while (std::getline(items, item, ',')) {
        item = trimBlanks(item);
        if (!isIdentifier(item))
            throw std::invalid_argument("Lệnh thực đơn không hợp lệ trong dòng @menu: " + list);
        methods.push_back(item);
    }
    if (methods.empty())
        throw std::invalid_argument("Dòng @menu không có lệnh thực đơn");
    return methods;
}

} // namespace

const std::vector<std::string_view>& StatementCatalogue::reachingFigures() {
    static const std::vector<std::string_view> names = embeddedFigureStatements();
    return names;
}

const StatementCatalogue& StatementCatalogue::instance() {
    // Built on first use. If the constructor throws, the static stays unbuilt and the next call
    // tries again.
    static const StatementCatalogue catalogue(embeddedStatementFiles());
    return catalogue;
}

StatementCatalogue::StatementCatalogue(const std::vector<std::string_view>& files) {
    for (auto file : files) {
        std::istringstream in{std::string(file)};
        std::string line, text;
        // Points into statements_, which may move its elements when it grows, so close() must run
        // before the next push_back.
        Statement* open = nullptr;
        // Completes the open statement, if there is one, and empties the text buffer for the next.
        // The @rid and @menu lines don't call it, because they belong to the statement still open.
        auto close = [&] {
            if (open) {
                open->text = trimBlanks(text);
                if (open->text.empty())
                    throw std::invalid_argument("Câu lệnh " + open->name + " không có nội dung");
                open->scanned = SqlParameterScanner::scan(open->text);
                open->plainRead = isPlainRead(open->text);
            }
            open = nullptr;
            text.clear();
        };
        while (std::getline(in, line)) {
            // getline stops at "\n", so files with "\r\n" line ends would otherwise keep a "\r" on
            // each line and in the names.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (startsWith(line, "-- @table ")) {
                close();
                std::istringstream words(line.substr(10));
                ResolvableTable table;
                std::string flag;
                words >> table.name >> flag;
                table.name = lowerAscii(table.name);
                // Only the exact word "admin" sets the flag; a missing or different word leaves it
                // false.
                table.adminOnly = flag == "admin";
                tables_.push_back(table);
            } else if (startsWith(line, "-- @name ")) {
                close();
                // The search starts behind the 9 characters of "-- @name ". Without a colon the
                // whole rest of the line is the name and the description stays empty.
                const auto colon = line.find(':', 9);
                Statement s;
                s.name =
                    trimBlanks(line.substr(9, colon == std::string::npos ? std::string::npos : colon - 9));
                if (colon != std::string::npos)
                    s.description = trimBlanks(line.substr(colon + 1));
                if (!isIdentifier(s.name))
                    throw std::invalid_argument("Tên câu lệnh không hợp lệ: " + line);
                // The index holds a position, not a pointer, so it stays right while statements_
                // grows. The size taken here is the position the push_back below fills.
                if (!byName_.emplace(s.name, statements_.size()).second)
                    throw std::invalid_argument("Tên câu lệnh bị trùng: " + s.name);
                statements_.push_back(std::move(s));
                open = &statements_.back();
            } else if (startsWith(line, "-- @rid ")) {
                // Blank lines may come between, but once a text line has been read, even a
                // comment, the header is refused. A second @rid for the same statement is refused
                // as well.
                if (!open || !trimBlanks(text).empty() || !open->reportIds.empty())
                    throw std::invalid_argument("Dòng @rid phải đứng ngay sau tên câu lệnh: " + line);
                open->reportIds = parseReportIds(line.substr(8));
            } else if (startsWith(line, "-- @menu ")) {
                if (!open || !trimBlanks(text).empty() || !open->menuCommands.empty())
                    throw std::invalid_argument("Dòng @menu phải đứng ngay sau tên câu lệnh: " + line);
                open->menuCommands = parseMenuCommands(line.substr(9));
            } else if (startsWith(line, "-- @")) {
                // Must come after the known headers. A misspelt header stops the build instead of
                // becoming a comment in the statement's text.
                throw std::invalid_argument("Dòng danh mục câu lệnh không hợp lệ: " + line);
            } else if (open) {
                // Lines ahead of the first name, or after a @table line, belong to no statement
                // and are passed over.
                text += line;
                text += '\n';
            }
        }
        close();
    }
}

// Turns each run of white space into one space and drops runs at both ends: "  SELECT a\n  FROM t
// " gives "SELECT a FROM t". Quoted strings are folded like the rest.
std::string StatementCatalogue::foldWhiteSpace(std::string_view sql) {
    std::string out;
    out.reserve(sql.size());
    bool blank = false;
    for (char c : sql) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = true;
            continue;
        }
        if (blank && !out.empty())
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// Answers by a single walk over the characters, not by parsing. It leans towards false: a text
// that opens with WITH or a comment, or holds a ";" even at its end, is no plain read.
bool StatementCatalogue::isPlainRead(std::string_view sql) {
    // Built-in functions and keywords that may stand before "(" in a read; any other name may be a function
    // of ours, which may create temporary tables or change settings.
    static const std::set<std::string, std::less<>> known = {
        "abs",       "and",      "as",    "avg",      "btrim", "cast",  "coalesce", "concat", "count",
        "else",      "exists",   "from",  "greatest", "in",    "is",    "least",    "left",   "length",
        "lower",     "lpad",     "ltrim", "max",      "min",   "not",   "nullif",   "on",     "or",
        "over",      "position", "right", "round",    "rpad",  "rtrim", "select",   "strpos", "substr",
        "substring", "sum",      "then",  "trim",     "upper", "using", "values",   "when",   "where"};
    const std::string lower = lowerAscii(trimBlanks(sql));
    if (lower.rfind("select", 0) != 0 || lower.find(';') != std::string::npos)
        return false;
    std::string word; // the last name read, until something other than blanks follows it
    bool inWord = false;
    for (char c : lower) {
        // The dot belongs to the name, so "kt.sum(" is looked up as "kt.sum" and refused, although
        // "sum" is known.
        const bool nameChar = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
        if (nameChar) {
            if (!inWord)
                word.clear();
            word += c;
            inWord = true;
            continue;
        }
        inWord = false;
        // An empty word means that the parenthesis follows an operator or another parenthesis and
        // only groups. In "select f_x (1)" the word is still "f_x" here, so the answer is false.
        if (c == '(' && !word.empty() && !known.contains(word))
            return false;
        // Blanks keep the word, so that "count (*)" is checked like "count(*)".
        if (!std::isspace(static_cast<unsigned char>(c)))
            word.clear();
    }
    return true;
}

const StatementCatalogue::Statement* StatementCatalogue::find(std::string_view name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &statements_[it->second];
}

const std::string& StatementCatalogue::text(std::string_view name) const {
    if (const auto* s = find(name))
        return s->text;
    throw std::out_of_range("Không có câu lệnh " + std::string(name) + " trong danh mục câu lệnh");
}

const StatementCatalogue::ResolvableTable*
StatementCatalogue::resolvableTable(std::string_view qualifiedName) const {
    // Table names are stored in lower case, so folding the argument makes the lookup ignore ASCII
    // case.
    std::string name = lowerAscii(std::string(qualifiedName));
    for (const auto& t : tables_)
        if (t.name == name)
            return &t;
    return nullptr;
}
