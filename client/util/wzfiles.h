#pragma once
#include <QString>

// Folder and file routines. Folder texts returned here end in "/" so that callers can append names.

// The folder of the running program file, with a trailing "/".
QString GetAppFolder();
// Developer mode: a file main.pas in the program folder (`folder`, the running program's by default).
inline constexpr const char* kDeveloperMarkerFile = "main.pas";
bool DeveloperMarkerPresent(const QString& folder = GetAppFolder());
// The system's temporary folder, with a trailing "/".
QString GetTempFolder();
// The text trimmed, with "/" appended when it does not end in one; an empty text stays empty.
QString NormalizeFolder(const QString& folder);
// The part of a file name up to and including the last "/"; empty when there is none.
QString ExtractFolder(const QString& fileName);
bool FolderExists(const QString& path);
// Creates the folder and any missing parents; True when the folder exists afterwards.
bool ForceFolder(const QString& path);
// True when the file exists but another program holds it: it cannot be opened for reading and writing, a
// lock is held on it, or an office program keeps its lock file beside it. False when it does not exist.
bool IsFileInUse(const QString& fileName);

// Temporary files and folders for the program's own output (report files, work folders). Names are
// unguessable and the entries are private to the user, so another local user can neither predict nor
// replace them. The caller removes them when done; both return an empty text on failure.
// An empty file in the temporary folder named prefix + random letters + suffix ("T", ".XLS").
QString CreatePrivateTempFile(const QString& prefix, const QString& suffix);
// A new folder under parent named prefix + random letters.
QString CreatePrivateFolder(const QString& parent, const QString& prefix);
