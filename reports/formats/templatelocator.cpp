/*
 * Resolves a template name to a path by walking its folder and file parts down from each root in
 * turn, matching each part without regard to letter case. Find drives the walk over the list from
 * Roots and asks MatchEntry for each part's spelling on disk, so this also works on file systems
 * where case matters.
 */
#include "templatelocator.h"

#include "installationlayout.h"
#include "wzfiles.h"

#include <QDir>
#include <QFileInfo>

QStringList& TemplateLocator::Roots() {
    // Built once, on the first call; callers get a reference to this list, so a root they add
    // affects later Find calls.
    static QStringList roots = [] {
        QStringList list{GetAppFolder()};
        const QString shipped =
            NormalizeFolder(QString::fromStdString(InstallationLayout::dataRoot().string()));
        if (!list.contains(shipped))
            list << shipped;
        return list;
    }();
    return roots;
}

QString TemplateLocator::MatchEntry(const QString& parent, const QString& entry) {
    // The exact spelling wins and spares listing the folder. `parent` must end with "/", since the
    // two are simply joined.
    if (QFileInfo::exists(parent + entry))
        return entry;
    for (const QString& candidate :
         QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (candidate.compare(entry, Qt::CaseInsensitive) == 0)
            return candidate;
    return {};
}

QString TemplateLocator::Find(const QString& folder, const QString& name) {
    const QStringList parts =
        (folder + QLatin1Char('/') + QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')))
            .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& root : Roots()) {
        QString path = NormalizeFolder(root);
        bool found = !parts.isEmpty();
        for (int i = 0; i < parts.size() && found; ++i) {
            // The path takes the name as found on disk: "reports\a.xls" can become
            // "REPORTS/A.xls".
            const QString entry = MatchEntry(path, parts[i].trimmed());
            found = !entry.isEmpty();
            path += entry + (i + 1 < parts.size() ? QStringLiteral("/") : QString());
        }
        if (found && QFileInfo(path).isFile())
            return path;
    }
    return NormalizeFolder(Roots().value(0)) + parts.join(QLatin1Char('/'));
}
