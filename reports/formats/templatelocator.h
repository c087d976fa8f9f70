#pragma once
#include <QString>
#include <QStringList>

// Finds the installation's template files (REPORTS, XLS, HDSD) by the names the report catalogue gives,
// which were written for Windows: "\" separates folders and letter case does not count. Looks in the
// program folder, then in the installation's data (InstallationLayout).
class TemplateLocator {
public:
    static constexpr const char* kReports = "REPORTS";
    static constexpr const char* kXls = "XLS";
    static constexpr const char* kGuides = "HDSD";

    // Roots searched, each with a trailing "/"; tests put their own first.
    static QStringList& Roots();
    // The existing file; when there is none, the path under the first root as the name spells it (for the
    // "missing file" message).
    static QString Find(const QString& folder, const QString& name);
    // The matching entry of `parent`, letter case aside; empty when none.
    static QString MatchEntry(const QString& parent, const QString& entry);
};
