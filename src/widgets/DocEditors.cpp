/*
 * Keeps one table that maps editor class names to opener functions. RegisterDocEditor fills the
 * table, and OpenDocEditor looks a name up and calls its opener. OpenDocumentFromReport first
 * checks the journal's command on the main host, then builds Existing-mode info and goes through
 * the same lookup.
 */
#include "widgets/DocEditors.h"

#include "widgets/SharedDialogs.h"
#include "widgets/WindowBases.h"

#include <QHash>

namespace {
QHash<QString, DocEditorOpener>& editors()
{
    // A function-local static exists as soon as the first registration asks for it, so registering
    // from other static initializers does not depend on their order.
    static QHash<QString, DocEditorOpener> registry;
    return registry;
}
} // namespace

void RegisterDocEditor(const QString& editorClass, DocEditorOpener opener)
{
    // Registering a name again replaces its earlier opener.
    editors().insert(editorClass, std::move(opener));
}

bool OpenDocEditor(const QString& editorClass, QWidget* owner, std::unique_ptr<TDocInfo> info)
{
    const auto it = editors().constFind(editorClass);
    // An empty opener stored under the name counts as not registered.
    if (it == editors().constEnd() || !*it)
        return false;
    (*it)(owner, std::move(info));
    return true;
}

bool OpenDocumentFromReport(QWidget* owner, const QString& editorClass, const QString& journalClass, int key)
{
    if (TPaneHost* host = TPaneHost::main(); host && !host->commandAllowed(journalClass)) {
        ShowWarning(owner, QStringLiteral("Просмотр документов этого вида вам не разрешён."));
        return false;
    }
    auto info = std::make_unique<TDocInfo>();
    info->mode = TDocInfo::Existing;
    info->key = key;
    return OpenDocEditor(editorClass, owner, std::move(info));
}
