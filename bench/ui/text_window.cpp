// The floor for any window of ours: the bare window drawing one line of Japanese
// text in the game's font (IPAPGothic), which brings in fontconfig, FreeType,
// HarfBuzz and the font file, as every window of the game must.
#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QWidget>

namespace {

class TextWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QFont font(QStringLiteral("IPAPGothic"));
        font.setPixelSize(12);
        painter.setFont(font);
        painter.drawText(16, 24, QStringLiteral("ピコランポロリンVer1.0 問題ファイルを選んでね"));
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TextWindow window;
    window.resize(536, 370);
    window.show();
    return QApplication::exec();
}
