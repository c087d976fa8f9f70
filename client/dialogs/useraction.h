#pragma once
#include <functional>

// Runs what a click or a key asked for and keeps its errors from crossing the event loop: EAbort ends the
// action silently, any other error is logged and shown in a message box. Returns true when it ran to the end.
bool RunUserAction(const std::function<void()>& action);
