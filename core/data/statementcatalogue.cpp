#include "statementcatalogue.h"

#include "asciitext.h"

#include <cctype>
#include <sstream>

std::vector<std::string_view> embeddedStatementFiles();

namespace {

bool startsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

} // namespace

const StatementCatalogue& StatementCatalogue::instance() {
    static const StatementCatalogue catalogue(embeddedStatementFiles());
    return catalogue;
}

StatementCatalogue::StatementCatalogue(const std::vector<std::string_view>& files) {
    for (auto file : files) {
        std::istringstream in{std::string(file)};
        std::string line, current;
        bool inStatement = false;
        auto flush = [&] {
            if (inStatement) {
                auto folded = foldWhiteSpace(current);
                if (!folded.empty()) statements_.insert(folded);
            }
            current.clear();
        };
        while (std::getline(in, line)) {
            if (startsWith(line, "-- @table ")) {
                flush();
                inStatement = false;
                std::istringstream words(line.substr(10));
                ResolvableTable table;
                std::string flag;
                words >> table.name >> flag;
                table.name = lowerAscii(table.name);
                table.adminOnly = flag == "admin";
                tables_.push_back(table);
            } else if (startsWith(line, "-- @ ")) {
                flush();
                inStatement = true;
            } else if (inStatement) {
                current += line;
                current += '\n';
            }
        }
        flush();
    }
}

std::string StatementCatalogue::foldWhiteSpace(std::string_view sql) {
    std::string out;
    out.reserve(sql.size());
    bool blank = false;
    for (char c : sql) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

bool StatementCatalogue::contains(std::string_view sql) const {
    return statements_.count(foldWhiteSpace(sql)) > 0;
}

const StatementCatalogue::ResolvableTable* StatementCatalogue::resolvableTable(std::string_view qualifiedName) const {
    std::string name = lowerAscii(std::string(qualifiedName));
    for (const auto& t : tables_)
        if (t.name == name) return &t;
    return nullptr;
}
