// Qt's Japanese translation, from the folder Qt itself was built to look in.
#include "qt_translation.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace pikoran::platform {

bool InstallQtTranslation(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace pikoran::platform
