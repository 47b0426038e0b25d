#pragma once

#include <QString>

// Fixed names of the program's files and folders.
QString ProgramName(); // "Pantrix"
QString SettingsFileName(); // "Pantrix.ini"
QString MasterDatabaseFileName(); // "fb_util.ssm"
QString HelpFolderName(); // "help"

// The folder that holds the workstation's files: the settings file, "Databases",
// "PrintTemplates", the master database, "Import" and so on. Resolved once, in
// this order:
//   1. the environment variable PANTRIX_HOME when it is set and not empty;
//   2. the executable's folder when it holds the settings file (portable install);
//   3. ~/.local/share/Pantrix.
QString ProgramRoot();

// The same resolution without the cache; applicationDir stands for the
// executable's folder.
QString ResolveProgramRoot(const QString& applicationDir);
QString ResolveProgramRoot();

// Sets the root for the rest of the run (tests, the admin tool's --root).
// An empty path drops the override and the cached root: the next call of
// ProgramRoot() resolves it again.
void SetProgramRoot(const QString& root);

// A path below the program root; an absolute path is returned unchanged.
QString RootPath(const QString& relative);

// Where the read-only files installed with the program (default templates, help,
// skins) live: PANTRIX_DATA_DIR when set; else <executable folder>/../share/pantrix
// when it exists; else the source tree's data folder in a developer build.
QString ReadOnlyDataDir();
