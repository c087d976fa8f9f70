/*
 * Fills a DOCX template by editing its XML parts in memory and saving the package under a new
 * name. Fill loads the body, then the header and footer parts, and hands each to one Filler, which
 * first joins tags split across runs, since later steps look for whole tags within single text
 * nodes. In the body it then repeats or removes sections, and a last pass fills the tags still
 * left; headers and footers get just the joining and the last pass. Field values go through
 * FormatValue, and field positions once looked up are kept for the whole run.
 */
#include "docxtemplate.h"

#include "twzkbmmemtable.h"
#include "xlsxpackage.h"

#include <QDir>

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>

namespace DocxTemplate {

namespace {

// The section markers share the opening braces of field tags, so code that looks for fields must
// tell them apart by the # or / that follows.
constexpr std::string_view kOpen = "{{";
constexpr std::string_view kClose = "}}";
constexpr std::string_view kSectionStart = "{{#sec:";
constexpr std::string_view kSectionEnd = "{{/sec}}";

// Element names are compared with their prefix as written, so the document must use the prefix w
// for its word-processing elements.
bool named(const pugi::xml_node& node, const char* name) {
    return std::strcmp(node.name(), name) == 0;
}

// The text nodes of a paragraph in reading order (not those of a paragraph nested in it).
void collectTexts(const pugi::xml_node& node, std::vector<pugi::xml_node>& texts) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        // A nested paragraph, as in a text box, is passed over because collectParagraphs lists it
        // on its own; its text must not mix with that of the outer one.
        if (named(child, "w:t"))
            texts.push_back(child);
        else if (!named(child, "w:p"))
            collectTexts(child, texts);
    }
}

// Lists the paragraphs below a node in document order, an outer one before those nested in it. The
// walk goes on inside a paragraph it has found, so those in text boxes get their tags joined too.
void collectParagraphs(const pugi::xml_node& node, std::vector<pugi::xml_node>& paragraphs) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (named(child, "w:p"))
            paragraphs.push_back(child);
        collectParagraphs(child, paragraphs);
    }
}

// Gathers the text nodes of a whole subtree, nested paragraphs included, unlike collectTexts.
// Table rows need this, since their tags sit in the paragraphs of several cells.
void collectAllTexts(const pugi::xml_node& node, std::vector<pugi::xml_node>& texts) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (named(child, "w:t"))
            texts.push_back(child);
        else
            collectAllTexts(child, texts);
    }
}

std::string textOf(const pugi::xml_node& paragraph) {
    std::vector<pugi::xml_node> texts;
    collectTexts(paragraph, texts);
    std::string joined;
    for (const auto& t : texts)
        joined += t.text().get();
    return joined;
}

// Replaces a node's text and marks its spaces as significant if the attribute is absent. Without
// the mark a word processor may drop spaces at the ends of a run, such as one left behind when a
// tag moves out.
void setText(pugi::xml_node t, const std::string& text) {
    t.text().set(text.c_str());
    if (!t.attribute("xml:space"))
        t.append_attribute("xml:space").set_value("preserve");
}

// A word processor cuts "{{so_cuoi}}" into runs as the user typed it; each tag is moved whole into the run
// where it starts, so the runs around it keep their formatting.
void joinSplitTags(const pugi::xml_node& paragraph) {
    std::vector<pugi::xml_node> texts;
    collectTexts(paragraph, texts);
    if (texts.size() < 2)
        return;
    std::string joined;
    std::vector<std::size_t> owner; // text node of each byte
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string_view t = texts[i].text().get();
        joined += t;
        owner.insert(owner.end(), t.size(), i);
    }
    if (joined.find(kOpen) == std::string::npos)
        return;
    // With the texts "{{so" and "_cuoi}} x" the tag covers bytes 0 to 10, owned by node 0 at its
    // start and node 1 at its end. Node 0 becomes "{{so_cuoi}}", node 1 keeps " x", and moved
    // turns true.
    std::vector<std::string> rebuilt(texts.size());
    bool moved = false;
    std::size_t at = 0;
    while (at < joined.size()) {
        const std::size_t open = joined.find(kOpen, at);
        const std::size_t close =
            open == std::string::npos ? std::string::npos : joined.find(kClose, open + 2);
        // When no closed tag lies ahead, the rest goes back byte by byte to the nodes it came
        // from, an unclosed opening included, and the loop ends.
        const std::size_t plainEnd = close == std::string::npos ? joined.size() : open;
        for (std::size_t p = at; p < plainEnd; ++p)
            rebuilt[owner[p]] += joined[p];
        if (close == std::string::npos)
            break;
        const std::size_t end = close + kClose.size();
        rebuilt[owner[open]] += joined.substr(open, end - open);
        moved = moved || owner[open] != owner[end - 1];
        at = end;
    }
    // If each tag already lies in one node, the paragraph is left as it was, attributes included.
    if (!moved)
        return;
    for (std::size_t i = 0; i < texts.size(); ++i)
        setText(texts[i], rebuilt[i]);
}

// Cuts the section markers out of the text and leaves field tags and plain words; fillSection uses
// the remainder to see whether a marker stood alone. A start marker without closing braces takes
// the rest of the text with it.
std::string stripMarkers(std::string text) {
    for (std::size_t at; (at = text.find(kSectionStart)) != std::string::npos;) {
        const std::size_t close = text.find(kClose, at);
        text.erase(at, close == std::string::npos ? std::string::npos : close + kClose.size() - at);
    }
    for (std::size_t at; (at = text.find(kSectionEnd)) != std::string::npos;)
        text.erase(at, kSectionEnd.size());
    return text;
}

// Tells whether the text has a tag to fill per line. Section markers and header tags do not count:
// with the prefix "mThamSo.", {{#sec:a}} and {{mThamSo.F}} give false, {{ten}} gives true.
bool hasFieldTag(const std::string& text, const std::string& headerPrefix) {
    for (std::size_t at = text.find(kOpen); at != std::string::npos; at = text.find(kOpen, at + 2)) {
        const std::string_view rest = std::string_view(text).substr(at + 2);
        if (!rest.starts_with("#") && !rest.starts_with("/") && !rest.starts_with(headerPrefix))
            return true;
    }
    return false;
}

// Each text node is searched by itself, so the answer is right only after joinSplitTags has run on
// the paragraphs below the node.
bool subtreeHasFieldTag(const pugi::xml_node& node, const std::string& headerPrefix) {
    std::vector<pugi::xml_node> texts;
    collectAllTexts(node, texts);
    for (const auto& t : texts)
        if (hasFieldTag(t.text().get(), headerPrefix))
            return true;
    return false;
}

// Holds the Data by reference, so the Data and its tables must outlive it. XML nodes are not kept
// between calls, which lets one object serve several documents.
class Filler {
public:
    // The dot is part of the prefix, so with the name mThamSo a line field called mThamSo2 is not
    // taken for a header tag.
    explicit Filler(const Data& data) : data_(data), headerPrefix_(data.headerName.toStdString() + ".") {}

    // The order matters: markers can be found only once tags are joined, and sections must take
    // their line values before the closing pass, which empties line tags because it has no table.
    void fill(pugi::xml_node body) {
        std::vector<pugi::xml_node> paragraphs;
        collectParagraphs(body, paragraphs);
        for (const auto& p : paragraphs)
            joinSplitTags(p);
        // Sections are filled from the bottom up, so filling one never frees a start marker still to come;
        // a table row holds one section at most.
        std::vector<pugi::xml_node> starts;
        // Rows that already gave a start. fillSection removes the row it repeats, so a second
        // start in it would point at a removed node. Outside tables the row is null, and the test
        // lets such paragraphs through.
        std::vector<pugi::xml_node> rows;
        for (const auto& p : paragraphs) {
            if (textOf(p).find(kSectionStart) == std::string::npos)
                continue;
            const pugi::xml_node row = enclosing(p, "w:tr");
            if (row && std::find(rows.begin(), rows.end(), row) != rows.end())
                continue;
            rows.push_back(row);
            starts.push_back(p);
        }
        for (auto start = starts.rbegin(); start != starts.rend(); ++start)
            fillSection(*start);
        replaceTags(body, nullptr, -1);
    }

    // Sections do not repeat in headers and footers: with no table at hand, markers and line tags
    // turn empty and header tags get their values.
    void fillPart(pugi::xml_node root) {
        std::vector<pugi::xml_node> paragraphs;
        collectParagraphs(root, paragraphs);
        for (const auto& p : paragraphs)
            joinSplitTags(p);
        replaceTags(root, nullptr, -1);
    }

private:
    // The text must hold a start marker, as fill has checked. Spaces around the key are dropped,
    // so "{{#sec: a }}" gives "a"; only the first marker of the paragraph is read.
    static std::string sectionKey(const std::string& text) {
        const std::size_t at = text.find(kSectionStart) + kSectionStart.size();
        const std::size_t close = text.find(kClose, at);
        std::string key = text.substr(at, close == std::string::npos ? std::string::npos : close - at);
        const auto blank = [](char c) { return c == ' '; };
        while (!key.empty() && blank(key.back()))
            key.pop_back();
        while (!key.empty() && blank(key.front()))
            key.erase(key.begin());
        return key;
    }

    // Climbs from the node itself to the nearest element of that name, so a paragraph in a nested
    // table gives the inner row. An empty node means there is none.
    static pugi::xml_node enclosing(pugi::xml_node node, const char* name) {
        for (; node; node = node.parent())
            if (named(node, name))
                return node;
        return {};
    }

    static bool containsEnd(const pugi::xml_node& node) {
        std::vector<pugi::xml_node> texts;
        collectAllTexts(node, texts);
        std::string joined;
        for (const auto& t : texts)
            joined += t.text().get();
        return joined.find(kSectionEnd) != std::string::npos;
    }

    // The nodes from `first` on, among its siblings, up to the first one holding the end marker.
    static std::vector<pugi::xml_node> band(pugi::xml_node first) {
        // The first node is tested too, so a row with both markers is a band of one; with the end
        // marker two rows further down, the three rows form the band.
        std::vector<pugi::xml_node> nodes;
        for (pugi::xml_node n = first; n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element)
                continue;
            nodes.push_back(n);
            if (containsEnd(n))
                return nodes;
        }
        return {first}; // no end marker: the start's own row or paragraph
    }

    // Null stands for a section with nothing to print: unknown key, no table or no rows. The
    // callers then remove the section. Keys must match exactly, case included.
    const SectionRows* lines(const std::string& key) const {
        const auto found = data_.sections.find(QString::fromStdString(key));
        if (found == data_.sections.end() || !found->second.table || found->second.rows.empty())
            return nullptr;
        return &found->second;
    }

    // Chooses how the section repeats. A marker alone in a paragraph outside table rows, with the
    // end marker elsewhere, opens a block whose headings stay; otherwise whole rows or paragraphs
    // repeat.
    void fillSection(pugi::xml_node start) {
        const std::string text = textOf(start);
        const std::string key = sectionKey(text);
        const SectionRows* rows = lines(key);
        std::string alone = stripMarkers(text);
        alone.erase(0, alone.find_first_not_of(' '));
        const pugi::xml_node row = enclosing(start, "w:tr");
        if (alone.empty() && !row && !containsEnd(start)) {
            fillBlock(start, key, rows);
            return;
        }
        const std::vector<pugi::xml_node> nodes = band(row ? row : start);
        // The copies go in ahead of the first prototype node, which must still be in the tree, so
        // the prototypes are removed only afterwards. Without lines the removal alone clears the
        // section.
        if (rows)
            repeat(nodes, *rows, nodes.front());
        for (const auto& n : nodes)
            n.parent().remove_child(n);
    }

    // The start marker alone in its paragraph: the section runs to the paragraph of the end marker.
    void fillBlock(pugi::xml_node start, const std::string& key, const SectionRows* rows) {
        std::vector<pugi::xml_node> content;
        pugi::xml_node end;
        // Only paragraphs beside the start can close the block; an end marker inside a table is
        // not seen. Nothing is removed before the end has been found.
        for (pugi::xml_node n = start.next_sibling(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element)
                continue;
            if (named(n, "w:p") && textOf(n).find(kSectionEnd) != std::string::npos) {
                end = n;
                break;
            }
            content.push_back(n);
        }
        // Without its end the section would swallow the rest of the document.
        if (!end)
            throw std::runtime_error("Mẫu không đúng: phần {{#sec:" + key + "}} không có {{/sec}}");
        pugi::xml_node parent = start.parent();
        parent.remove_child(start);
        parent.remove_child(end);
        if (!rows) {
            for (const auto& n : content)
                parent.remove_child(n);
            return;
        }
        for (pugi::xml_node n : content) {
            if (named(n, "w:tbl")) {
                std::vector<pugi::xml_node> detail;
                for (pugi::xml_node tr = n.child("w:tr"); tr; tr = tr.next_sibling("w:tr"))
                    if (subtreeHasFieldTag(tr, headerPrefix_))
                        detail.push_back(tr);
                for (const auto& tr : detail) {
                    repeat({tr}, *rows, tr);
                    n.remove_child(tr);
                }
            } else if (subtreeHasFieldTag(n, headerPrefix_)) {
                repeat({n}, *rows, n);
                parent.remove_child(n);
            }
        }
    }

    // Copies of `prototype` before `before`, one per line, filled from it.
    void repeat(const std::vector<pugi::xml_node>& prototype, const SectionRows& rows,
                pugi::xml_node before) {
        // Inserting before the same node each time keeps the copies in line order. Only the copy
        // is filled, so the prototype still has its tags for the next line.
        pugi::xml_node parent = before.parent();
        for (int r : rows.rows)
            for (const auto& p : prototype) {
                pugi::xml_node copy = parent.insert_copy_before(p, before);
                replaceTags(copy, rows.table, r);
            }
    }

    void replaceTags(pugi::xml_node node, const TWzKbmMemTable* table, int row) {
        std::vector<pugi::xml_node> texts;
        collectAllTexts(node, texts);
        for (auto& t : texts) {
            const std::string_view text = t.text().get();
            if (text.find(kOpen) == std::string_view::npos)
                continue;
            setText(t, expand(text, table, row));
        }
    }

    // Works from left to right and does not look again at a value it has put in. An opening
    // without its closing braces is copied as it stands, with all that follows.
    std::string expand(std::string_view text, const TWzKbmMemTable* table, int row) {
        std::string out;
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t open = text.find(kOpen, at);
            const std::size_t close = open == std::string_view::npos ? open : text.find(kClose, open + 2);
            if (close == std::string_view::npos) {
                out += text.substr(at);
                break;
            }
            out += text.substr(at, open - at);
            out += tagValue(text.substr(open + 2, close - open - 2), table, row);
            at = close + kClose.size();
        }
        return out;
    }

    // Markers turn into nothing, which clears those left in repeated rows. For "so_tien | n0" the
    // name is so_tien and the format n0, both without the spaces.
    std::string tagValue(std::string_view tag, const TWzKbmMemTable* table, int row) {
        if (tag.starts_with("#") || tag.starts_with("/"))
            return {};
        std::string_view name = tag;
        QString format;
        if (const std::size_t bar = tag.find('|'); bar != std::string_view::npos) {
            name = tag.substr(0, bar);
            format =
                QString::fromUtf8(tag.substr(bar + 1).data(), static_cast<qsizetype>(tag.size() - bar - 1))
                    .trimmed();
        }
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        // A header tag switches from the line to row 0 of the header table, so it works inside
        // sections too. The range test that follows covers a missing or empty header as well.
        if (name.starts_with(headerPrefix_)) {
            table = data_.header;
            row = 0;
            name.remove_prefix(headerPrefix_.size());
        }
        if (!table || row < 0 || row >= table->RecordCount())
            return {};
        const int field = fieldOf(*table, name);
        if (field < 0)
            return {};
        return FormatValue(table->RowAt(row)[field], format).toStdString();
    }

    // Keeps the position of each name per table, failed lookups included, since the same tags
    // return for every line. Tables are told apart by address and must keep their fields while the
    // Filler is in use.
    int fieldOf(const TWzKbmMemTable& table, std::string_view name) {
        auto& fields = fields_[&table];
        const std::string key(name);
        if (const auto found = fields.find(key); found != fields.end())
            return found->second;
        return fields[key] = table.FindField(name);
    }

    const Data& data_;
    const std::string headerPrefix_;
    std::map<const TWzKbmMemTable*, std::map<std::string, int>> fields_;
};

// Raw format keeps the writer from adding line breaks and indentation between the elements.
std::string save(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

} // namespace

QString FormatValue(const Value& value, const QString& format) {
    switch (value.type()) {
    case ValueType::Null:
        return {};
    case ValueType::Decimal:
    case ValueType::Int: {
        const Decimal amount =
            value.type() == ValueType::Int ? Decimal::fromInt64(value.asInt()) : value.asDecimal();
        // With either format zero prints empty and negatives stand in parentheses. Any other
        // format is ignored for numbers, which then print plainly, zero included.
        if (format == QLatin1String("n0") || format == QLatin1String("n2")) {
            Decimal::DisplayFormat f;
            f.decimals = format == QLatin1String("n0") ? 0 : 2;
            f.negativeInParentheses = true;
            f.zeroAsEmpty = true;
            return QString::fromStdString(amount.toDisplay(f));
        }
        return value.type() == ValueType::Int ? QString::number(value.asInt())
                                              : QString::fromStdString(amount.toDisplay());
    }
    case ValueType::Date: {
        const Date& d = value.asDate();
        // Day and month are padded to two digits, so day 5 of month 3 starts as 05/03. The format
        // plays no part for dates.
        return QStringLiteral("%1/%2/%3")
            .arg(d.day, 2, 10, QChar('0'))
            .arg(d.month, 2, 10, QChar('0'))
            .arg(d.year);
    }
    default:
        return QString::fromStdString(value.toText());
    }
}

// The output is saved only after the last part has been filled, so an error in the template is
// raised before this function asks for outFile to be written.
void Fill(const QString& templateFile, const QString& outFile, const Data& data) {
    XlsxPackage package(templateFile);
    const QString documentPart = QStringLiteral("word/document.xml");
    const auto load = [&](const QString& part, pugi::xml_document& doc) {
        const QByteArray xml = package.Read(part);
        // Keeps the XML declaration, and also text made of spaces alone when it is the only child
        // of its element; by default the parser drops such text, and words in neighbouring runs
        // would close up.
        const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;
        if (xml.isEmpty() || !doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size()), options))
            throw std::runtime_error(QStringLiteral("File %1 không phải tài liệu Word (DOCX)")
                                         .arg(QDir::toNativeSeparators(templateFile))
                                         .toStdString());
    };
    Filler filler(data);
    {
        pugi::xml_document doc;
        load(documentPart, doc);
        filler.fill(doc.child("w:document").child("w:body"));
        const std::string xml = save(doc);
        package.Write(documentPart, QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
    }
    // Numbers without a part are skipped, so the numbering may have gaps.
    for (const char* kind : {"header", "footer"})
        for (int i = 1; i <= 6; ++i) {
            const QString part = QStringLiteral("word/%1%2.xml").arg(QLatin1String(kind)).arg(i);
            if (!package.Has(part))
                continue;
            pugi::xml_document doc;
            load(part, doc);
            filler.fillPart(doc.document_element());
            const std::string xml = save(doc);
            package.Write(part, QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
        }
    package.Save(outFile);
}

} // namespace DocxTemplate
