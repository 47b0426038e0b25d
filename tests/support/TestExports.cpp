/*
 * Redirects XDG_CACHE_HOME to a temporary folder and takes over opening file URLs, putting both
 * back in the destructor.
 */
#include "TestExports.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>

TestExports::TestExports()
{
    // qgetenv gives a null array when the variable is unset, which lets the destructor tell unset
    // from empty.
    m_saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
    // The slot is found by its name, "open".
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
}

TestExports::~TestExports()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    if (m_saved.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", m_saved);
}

QStringList TestExports::files() const
{
    QStringList found;
    QDirIterator it(m_cache.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    found.sort();
    return found;
}

void TestExports::open(const QUrl& url)
{
    opened.append(url.toLocalFile());
}
