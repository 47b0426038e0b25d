#pragma once

// Qt's own Russian texts for its standard dialogs (file dialogs, button
// boxes, input dialogs), from the translations installed with Qt
// (Debian: qt6-translations-l10n). Installed once into the application;
// false when they are not installed (the dialogs stay in English).
bool InstallQtTranslations();
