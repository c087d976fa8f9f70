#pragma once
#include <QString>

// The one folder the program writes into (the program folder may be read-only): $XDG_STATE_HOME/zared4,
// else ~/.local/state/zared4, for root too (/var/lib/zared4 is the office service's). Its named sub-folders
// are made on first use, readable by their owner only. The private database cluster is not kept here. ZARED4_STATE_DIR, when
// set, names another root (tests and scripted runs keep their files apart with it).
class ProgramDataFolder {
public:
    static constexpr const char* kLog = "LOG";              // the daily log
    static constexpr const char* kOut = "out";              // report output and exports
    static constexpr const char* kXml = "XML";              // treasury XML
    static constexpr const char* kXmlPdf = "XML/PDF";       // PDFs beside the treasury XML
    static constexpr const char* kWordExcel = "WORD_EXCEL"; // Word and Excel output
    static constexpr const char* kUpdate = "UPDATE";        // downloaded updates
    static constexpr const char* kRootVariable = "ZARED4_STATE_DIR";

    // The root as the environment names it, with a trailing "/"; not created.
    static QString Root();
    // The sub-folder `name` of the root (parts joined by "/"), with a trailing "/", created when missing;
    // empty when it cannot be created.
    static QString Folder(const QString& name);

    // The rules behind Root and Folder, for any user and root folder.
    static QString RootFor(const QString& stateHome, const QString& homeFolder);
    static QString FolderIn(const QString& root, const QString& name);
};
