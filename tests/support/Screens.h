#pragma once

// Pictures of windows for review, kept with the test output
// (build/test-output/screens); they are looked at, never compared.
class QString;
class QWidget;

// Sizes the window to 1366 × 768, lets it lay itself out and paint, and
// saves it as <name>.png; returns the file's path.
QString SaveScreen(QWidget& window, const QString& name);
// Saves the window as it is now, at its own size; returns the file's path.
QString SaveScreenAsShown(QWidget& window, const QString& name);
