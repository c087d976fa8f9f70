#pragma once
#include <QString>
#include <array>

// The running program's file version as "major.minor.release.build".
QString GetExeVersion();
// The four parts of a version text: the texts between dots, "0" for each missing part.
std::array<QString, 4> SplitVersion(const QString& version);
// 1 when a is newer, -1 when b is newer, 0 when equal ("1.0.0" equals "1.0.0.0"). When a part of either is
// not a whole number, the result is the sign of an ordinal comparison of the two texts.
int CompareVersions(const QString& a, const QString& b);
