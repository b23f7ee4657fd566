// The problem-file browser (stand-in until the real lists land).
#include "problem_browser.h"

#include <QDir>
#include <QFileInfo>
#include <QSplitter>

namespace pikoran::ui {

namespace {
QString currentDir;  // stand-in only
}

ProblemBrowser::ProblemBrowser(QWidget* parent) : QWidget(parent) {}

void ProblemBrowser::setDirectory(const QString& pathOrFile) {
    const QFileInfo info(pathOrFile);
    currentDir = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

QString ProblemBrowser::directory() const { return currentDir; }

QString ProblemBrowser::fileName() const { return {}; }

}  // namespace pikoran::ui
