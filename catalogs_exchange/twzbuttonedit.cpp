/*
 * Gives the path boxes their common start: the home folder as text, and a trailing icon that runs
 * the subclass's ButtonClick through RunUserAction.
 */
#include "twzbuttonedit.h"

#include "useraction.h"

#include <QAction>
#include <QDir>
#include <QStyle>

TWzButtonEdit::TWzButtonEdit(QWidget* parent) : QLineEdit(parent) {
    setText(QDir::toNativeSeparators(QDir::homePath()));
    button_ = addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    button_->setObjectName(QStringLiteral("RightButton"));
    connect(button_, &QAction::triggered, this, [this] { RunUserAction([this] { ButtonClick(); }); });
}
