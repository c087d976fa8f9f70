/*
 * Reads the catalogue files line by line into statements and writable tables, then answers
 * look-ups by name. A marker line ends the statement before it, so a statement gets its trimmed
 * text and its parameter scan only at the next marker or at the end of its file. byName_ holds
 * positions in statements_, which stay right while that vector grows. Any malformed marker, bad or
 * repeated name or empty statement throws, so no half-read catalogue comes into being.
 */
#include "statementcatalogue.h"

#include "asciitext.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

std::vector<std::string_view> embeddedStatementFiles();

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

} // namespace

const StatementCatalogue& StatementCatalogue::instance() {
    // Built on the first call, once even with several threads. If a file is malformed, the
    // exception reaches that caller and the next call tries again.
    static const StatementCatalogue catalogue(embeddedStatementFiles());
    return catalogue;
}

StatementCatalogue::StatementCatalogue(const std::vector<std::string_view>& files) {
    for (auto file : files) {
        std::istringstream in{std::string(file)};
        std::string line, text;
        // Points into statements_, so it must be cleared before the next push_back, which may move
        // the elements. Calling close() before each push sees to that.
        Statement* open = nullptr;
        auto close = [&] {
            if (open) {
                open->text = trimBlanks(text);
                if (open->text.empty())
                    throw std::invalid_argument("Câu lệnh " + open->name + " không có nội dung");
                open->scanned = SqlParameterScanner::scan(open->text);
            }
            open = nullptr;
            text.clear();
        };
        while (std::getline(in, line)) {
            // Files with Windows line ends leave a "\r" that getline does not remove.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (startsWith(line, "-- @table ")) {
                close();
                std::istringstream words(line.substr(10));
                ResolvableTable table;
                std::string flag;
                // "-- @table S.T admin" gives the name "s.t" with adminOnly set; another second
                // word, or none, leaves it unset.
                words >> table.name >> flag;
                table.name = lowerAscii(table.name);
                table.adminOnly = flag == "admin";
                tables_.push_back(table);
            } else if (startsWith(line, "-- @name ")) {
                close();
                // The marker is 9 characters long. In "-- @name foo: bar" the colon is at 12, so
                // the name is the 3 characters from 9, "foo", and the description is "bar".
                // Without a colon the whole rest is the name.
                const auto colon = line.find(':', 9);
                Statement s;
                s.name =
                    trimBlanks(line.substr(9, colon == std::string::npos ? std::string::npos : colon - 9));
                if (colon != std::string::npos)
                    s.description = trimBlanks(line.substr(colon + 1));
                if (!isIdentifier(s.name))
                    throw std::invalid_argument("Tên câu lệnh không hợp lệ: " + line);
                // The size before the push is the position the new statement will have.
                if (!byName_.emplace(s.name, statements_.size()).second)
                    throw std::invalid_argument("Tên câu lệnh bị trùng: " + s.name);
                statements_.push_back(std::move(s));
                open = &statements_.back();
            } else if (startsWith(line, "-- @")) {
                // Must come after the two known markers, as it catches every other "-- @" line, a
                // misspelt one included.
                throw std::invalid_argument("Dòng danh mục câu lệnh không hợp lệ: " + line);
            } else if (open) {
                // Lines before the first statement or after a table marker belong to no statement
                // and are dropped.
                text += line;
                text += '\n';
            }
        }
        // The end of a file ends its last statement; nothing runs on into the next file.
        close();
    }
}

// A blank is only remembered, and written when another character follows, so none is left at
// either end: " a \n b " becomes "a b".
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
    std::string name = lowerAscii(std::string(qualifiedName));
    for (const auto& t : tables_)
        if (t.name == name)
            return &t;
    return nullptr;
}
