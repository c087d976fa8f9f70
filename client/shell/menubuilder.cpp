/*
 * Makes a menu tree out of flat rows: Build groups the used rows by parent and sorts each group,
 * then buildLevel descends from the rows without a parent and applies the visibility. Commands
 * flattens the tree depth first, and Search filters that list by caption. Each Command points at a
 * node inside the tree, so the tree must outlive the commands and stay unchanged while they are
 * used.
 */
#include "menubuilder.h"

#include <QChar>

#include <algorithm>
#include <map>

namespace {

using ChildMap = std::map<std::optional<qint64>, std::vector<const MenuRow*>>;

std::vector<MenuNode> buildLevel(const ChildMap& children, std::optional<qint64> parent,
                                 const MenuVisibility& visibility) {
    std::vector<MenuNode> level;
    const auto found = children.find(parent);
    if (found == children.end())
        return level;
    // A separator marks the next row; it is used up by that row even when the row stays hidden.
    bool nextBeginsGroup = false;
    for (const MenuRow* row : found->second) {
        if (row->IsSeparator()) {
            nextBeginsGroup = true;
            continue;
        }
        const bool beginGroup = nextBeginsGroup;
        nextBeginsGroup = false;
        if (!visibility.IsShown(*row))
            continue;
        MenuNode node;
        node.row = *row;
        node.beginGroup = beginGroup;
        // Looks at the stored rows, before visibility: an item whose children are all hidden is
        // still a sub-menu, so it is dropped below instead of turning into a command.
        node.isSubMenu = children.count(row->id) > 0;
        if (node.isSubMenu) {
            node.children = buildLevel(children, row->id, visibility);
            // A menu the user would open to find nothing in it is not shown.
            if (node.children.empty())
                continue;
        }
        level.push_back(std::move(node));
    }
    return level;
}

void collect(const std::vector<MenuNode>& level, QStringList path, std::vector<MenuBuilder::Command>& out) {
    for (const MenuNode& node : level) {
        QStringList here = path;
        here << node.row.caption.trimmed();
        if (node.isSubMenu)
            collect(node.children, here, out);
        else
            out.push_back({here, &node});
    }
}

// Letters without their accents, in lower case, so that "nam" finds "Năm" and "đơn" finds "Đơn".
QString searchForm(const QString& text) {
    QString folded;
    for (QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        // Đ and đ have no canonical decomposition, so the accent removal above leaves them as they
        // are.
        if (c == QChar(0x0110) || c == QChar(0x0111))
            c = QLatin1Char('d');
        folded += c.toLower();
    }
    return folded.simplified();
}

} // namespace

bool MenuBuilder::IsSecondBarItem(qint64 id) {
    static constexpr qint64 kTags[] = {201000, 108010, 202010, 202050, 501000};
    return std::find(std::begin(kTags), std::end(kTags), id) != std::end(kTags);
}

std::vector<MenuNode> MenuBuilder::Build(const std::vector<MenuRow>& rows, const MenuVisibility& visibility) {
    ChildMap children;
    for (const MenuRow& row : rows)
        if (row.khongsd != 1)
            children[row.pid].push_back(&row);
    // Separators act on the row after them, so the order must be settled before buildLevel runs;
    // rows with equal ids keep their input order.
    for (auto& [parent, level] : children)
        std::stable_sort(level.begin(), level.end(),
                         [](const MenuRow* a, const MenuRow* b) { return a->id < b->id; });
    return buildLevel(children, std::nullopt, visibility);
}

std::vector<MenuBuilder::Command> MenuBuilder::Commands(const std::vector<MenuNode>& tree) {
    std::vector<Command> commands;
    collect(tree, {}, commands);
    return commands;
}

std::vector<MenuBuilder::Command> MenuBuilder::Search(const std::vector<MenuNode>& tree,
                                                      const QString& text) {
    const QString wanted = searchForm(text);
    std::vector<Command> hits;
    // Every caption contains the empty string, so blank input would otherwise match every command.
    if (wanted.isEmpty())
        return hits;
    for (const Command& c : Commands(tree))
        if (searchForm(c.node->row.caption).contains(wanted))
            hits.push_back(c);
    return hits;
}
