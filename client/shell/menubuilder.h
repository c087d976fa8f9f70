#pragma once
#include "menuvisibility.h"

#include <QString>
#include <QStringList>

#include <vector>

// One entry of the menu as a user sees it.
struct MenuNode {
    MenuRow row;
    bool beginGroup = false; // a separator stands before it
    bool isSubMenu = false;  // the row has rows below it, and the user sees at least one of them
    std::vector<MenuNode> children;
};

// Turns the rows of `kveth.menud` into the menu a user sees: each level in id order, separators folded
// into the item that follows them, hidden rows left out together with everything below them, and so is a
// sub-menu left with no item. Rows marked not used (`khongsd` 1) count as absent.
class MenuBuilder {
public:
    // The items that the second bar repeats.
    static bool IsSecondBarItem(qint64 id);

    static std::vector<MenuNode> Build(const std::vector<MenuRow>& rows, const MenuVisibility& visibility);

    // Every command of the tree with the captions of the path that leads to it, for the search box.
    struct Command {
        QStringList path; // captions from the top level down to the item
        const MenuNode* node = nullptr;
    };
    static std::vector<Command> Commands(const std::vector<MenuNode>& tree);
    // The commands whose caption contains the text, ignoring case and Vietnamese accents.
    static std::vector<Command> Search(const std::vector<MenuNode>& tree, const QString& text);
};
