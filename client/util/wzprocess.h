#pragma once
#include <QString>

// Finding and ending another running copy of a program. Only processes of the same user whose executable
// is the given file count; the calling process itself never does.

// The id of the first such process in id order; 0 when none runs.
long long FindProcessByName(const QString& executablePath);
// Asks the process found by FindProcessByName to end, and ends it by force when it has not ended after
// 5 seconds. False when no such process runs.
bool KillProcessByName(const QString& executablePath);
