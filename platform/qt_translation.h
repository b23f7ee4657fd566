// Qt's own texts (the OK button, an edit box's context menu) in Japanese, like the rest of the window.
#pragma once

#include <QCoreApplication>

namespace pikoran::platform {

// Loads Qt's Japanese translation (qtbase_ja, package qt6-translations-l10n) from Qt's
// translations folder and installs it on `app`, which owns it from then on. Call once,
// before the first window is built. False when the translation is missing: Qt's texts
// then stay in English and nothing else changes.
bool InstallQtTranslation(QCoreApplication& app);

}  // namespace pikoran::platform
