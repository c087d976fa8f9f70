#pragma once
#include <string>
#include <string_view>
#include <vector>

// The column names on the first line of a CSV file as PostgreSQL's COPY writes it: comma-separated, a name
// in double quotes when it holds a comma, a quote or a line break (a quote inside doubled). The names are
// data: whoever puts them into a statement quotes them as identifiers.
class CsvHeader {
public:
    // Parses the first record of `text` (up to the first line break outside quotes; a UTF-8 byte-order mark
    // before it is skipped). Raises DataError when there is no header or a quote is not closed.
    static std::vector<std::string> parse(std::string_view text);
};
