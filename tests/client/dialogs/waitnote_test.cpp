/*
 * Checks the note shown during longer work and the wait cursor that goes with it. Both are shared
 * by the whole application, so each test hides what it has set and leaves no note or cursor to the
 * next one.
 */
#include "qtapp.h"
#include "qtprinters.h"
#include "waitnote.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

QWidget* shownNote() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == "WaitNote")
            return window;
    }
    return nullptr;
}

TEST(WaitNote, KeepsItsFirstTextUntilHidden) {
    ensureQtApp();
    ShowWaitNote("Đang ghi...");
    // Ignored, because a note is already up: the first text must survive.
    ShowWaitNote("Khác");
    QWidget* note = shownNote();
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->findChild<QLabel*>("WaitNoteText")->text(), " Đang ghi... ");
    EXPECT_EQ(note->height(), 30);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    HideWaitNote();
    // shownNote does not look at visibility, so null means the window is gone and not just hidden.
    EXPECT_EQ(shownNote(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    ShowWaitNote();
    ASSERT_NE(shownNote(), nullptr);
    EXPECT_EQ(shownNote()->findChild<QLabel*>("WaitNoteText")->text(), " Đang thực hiện... ");
    HideWaitNote();
}

TEST(WaitNote, HideWithoutANoteOnlyResetsTheCursor) {
    ensureQtApp();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    HideWaitNote();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(shownNote(), nullptr);
}

} // namespace
