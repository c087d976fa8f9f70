#pragma once
#include <Qt>

// Returns after ms milliseconds, handling the program's window events meanwhile. User-interface thread only.
void PauseWithMessages(int ms);

// Sends key (a Qt::Key) to the focused widget as the keyboard would: the modifiers pressed in the order
// Ctrl, Shift, Alt, the key down and up, then the modifiers released in reverse. The events are queued and
// take effect once events are processed. Nothing happens when no widget has the focus.
void SimulateKeyPress(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
