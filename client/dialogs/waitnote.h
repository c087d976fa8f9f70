#pragma once
#include <QString>

// A small floating note for short blocking work on the user-interface thread: bold red text on a
// borderless box in the middle of the screen, with the busy cursor. While a note is up, later calls keep
// its first text. User-interface thread only.
void ShowWaitNote(const QString& text = {});
// Removes the note (a later ShowWaitNote makes a new one) and puts the normal cursor back.
void HideWaitNote();
