#pragma once

namespace Firebird {
class IMaster;
class IUtil;
}

namespace fb {

// Must run before the first Firebird call of a process (the program's main(),
// the admin tool, every test binary):
// - pins the embedded engine in memory, so that a process that used the embedded
//   service manager does not crash at exit while an engine thread still runs;
// - gives a non-root user a lock folder of its own (the shared one belongs to
//   the firebird group).
void PrepareEnvironment();

Firebird::IMaster* Master();
Firebird::IUtil* Util();

} // namespace fb
