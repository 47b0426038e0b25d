#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

// A program of the build: named by the environment (PANTRIX_TEST_ADMIN,
// PANTRIX_TEST_PROGRAM), else found beside the tests; empty when not built.
inline QString BuiltProgram(const char* variable)
{
    const QString named = qEnvironmentVariable(variable);
    if (!named.isEmpty())
        return named;
    const QString relative = qstrcmp(variable, "PANTRIX_TEST_ADMIN") == 0 ? QStringLiteral("/../tools/pantrix-admin")
                                                                          : QStringLiteral("/../app/Pantrix");
    const QString path = QCoreApplication::applicationDirPath() + relative;
    return QFileInfo(path).isExecutable() ? path : QString();
}
