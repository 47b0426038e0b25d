#pragma once

#include <QString>
#include <QTemporaryDir>

// A program folder in a temporary directory, prepared as the installation
// prepares it (settings file, empty master database) and set as the program
// root for the lifetime of the object.
class TempRoot {
public:
    TempRoot();
    ~TempRoot();

    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }
    QString settingsPath() const;
    QString masterPath() const;

private:
    QTemporaryDir m_dir;
};
