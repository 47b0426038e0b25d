#pragma once

#include <QString>

namespace Firebird {
class IMaster;
class IUtil;
} // namespace Firebird

namespace fb {

// Must run before the first Firebird call of a process (the program's main(),
// the admin tool, every test binary):
// - pins the embedded engine in memory, so that a process that used the embedded
//   service manager does not crash at exit while an engine thread still runs;
// - gives a non-root user a lock folder of its own (the shared one belongs to
//   the firebird group), chosen by ChooseLockFolder.
void PrepareEnvironment();

// The engine's lock folder for a non-root user: "pantrix-fblock-<uid>" under
// runtimeDir when that is a private folder of the user, else under tempDir.
// The folder is made with mode 0700 when missing and used only when it is a
// real directory (not a link) owned by the user and not writable by group or
// others; otherwise a private folder beside it: the one an earlier process
// made ("pantrix-fblock-<uid>-XXXXXX"), or a new one (mkdtemp).
// Empty when no folder can be made.
// Keeps the embedded engine up for the life of the process. The plugin
// manager shuts an engine down a minute after its last connection ends, and a
// pinned engine cannot start again: every later connection would fail with
// "connection shutdown". Called after the first connection or service run has
// loaded the engine's own plugins; the engine is let go at exit, before the
// client library's shutdown, which waits for it.
void HoldEngine();

QString ChooseLockFolder(const QString& runtimeDir, const QString& tempDir);

Firebird::IMaster* Master();
Firebird::IUtil* Util();

} // namespace fb
