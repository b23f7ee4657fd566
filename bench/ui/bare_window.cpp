// The baseline for start-up and idle figures: an empty Qt Widgets window of the
// game's client size, nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(536, 370);
    window.show();
    return QApplication::exec();
}
