/*
 * Creates the temporary program folder, installs it and makes it the program root until the object
 * dies.
 */
#include "support/TempRoot.h"

#include "db/Installation.h"
#include "platform/ProgramRoot.h"

#include <stdexcept>

TempRoot::TempRoot()
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    InstallProgramRoot(m_dir.path());
    SetProgramRoot(m_dir.path());
}

TempRoot::~TempRoot()
{
    // Leaves no program root set.
    SetProgramRoot(QString());
}

QString TempRoot::settingsPath() const
{
    return m_dir.filePath(SettingsFileName());
}

QString TempRoot::masterPath() const
{
    return m_dir.filePath(MasterDatabaseFileName());
}
