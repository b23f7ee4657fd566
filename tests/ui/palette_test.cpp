// The window looks the same under any desktop palette: the light default, a dark
// scheme (what qt6ct's "darker" gives) and a high-contrast one, the closed speed
// box too. Only the speed box's opened list and the message boxes follow the desktop.
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "Unit1.h"
#include "form_doubles.h"
#include "form_probe.h"
#include "form_button.h"
#include "drawn_items.h"
#include "form_panel.h"
#include "speed_combo_box.h"

using pikoran::controls::DrawnLabel;
using pikoran::ui::FormProbe;

namespace {

QPalette DarkPalette() {
    QPalette p;
    const QColor window(53, 53, 53), base(35, 35, 35), text(238, 238, 238);
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        const auto group = static_cast<QPalette::ColorGroup>(g);
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, window);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Light, QColor(90, 90, 90));
        p.setColor(group, QPalette::Midlight, QColor(70, 70, 70));
        p.setColor(group, QPalette::Dark, QColor(25, 25, 25));
        p.setColor(group, QPalette::Mid, QColor(40, 40, 40));
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
        p.setColor(group, QPalette::Highlight, QColor(42, 130, 218));
        p.setColor(group, QPalette::HighlightedText, QColor(0, 0, 0));
    }
    return p;
}

QPalette HighContrastPalette() {
    QPalette p;
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        const auto group = static_cast<QPalette::ColorGroup>(g);
        for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase,
                                QPalette::Dark, QPalette::Shadow, QPalette::Mid}) {
            p.setColor(group, role, Qt::black);
        }
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Light,
                                QPalette::Midlight, QPalette::HighlightedText}) {
            p.setColor(group, role, Qt::yellow);
        }
        p.setColor(group, QPalette::Highlight, Qt::cyan);
    }
    return p;
}

// The client area as the player sees it.
QImage Shot(Tvorta& form) { return FormProbe(form).clientArea()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

int DifferentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
    }
    return count;
}

// Pixels of the label's text: darker than any fill the design puts behind a label.
int DarkTextPixels(const QImage& image, const Tvorta& form, const DrawnLabel* label) {
    const QRect box(label->panel()->mapTo(FormProbe(form).clientArea(), label->geometry().topLeft()), label->geometry().size());
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) count += qGray(image.pixel(x, y)) < 100;
    }
    return count;
}

}  // namespace

class PaletteTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QPalette desktop_;
    pikoran::ui::testing::FormDoubles doubles_;  // outlives every form

    std::unique_ptr<Tvorta> open() {
        auto form = std::make_unique<Tvorta>(QDir::cleanPath(dir_.path()), doubles_.services(QDir::cleanPath(dir_.path())));
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
        return form;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QFile record(QDir(dir_.path()).filePath(QStringLiteral("hi.dat")));
        QVERIFY(record.open(QIODevice::WriteOnly));
        record.write("248000\r\n");
        record.close();
        desktop_ = QApplication::palette();
    }
    void cleanup() { QApplication::setPalette(desktop_); }

    void sameWindowUnderEveryPalette_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("dark") << DarkPalette();
        QTest::newRow("high contrast") << HighContrastPalette();
    }
    // A window made under the desktop's palette, one made under the other, and
    // the first after the desktop switched: the same pixels, dark text in the
    // labels that once turned white, the closed speed box as well; its opened list
    // and the boxes in the desktop's colours.
    void sameWindowUnderEveryPalette() {
        QFETCH(QPalette, palette);
        const auto light = open();
        QVERIFY(light);
        const QImage expected = Shot(*light);

        // The desktop switches while the game runs, as qt6ct or a desktop's settings do.
        QTimer::singleShot(0, qApp, [&palette] {
            QApplication::setPalette(palette);
            QTimer::singleShot(50, qApp, &QCoreApplication::quit);
        });
        QApplication::exec();
        const auto other = open();
        QVERIFY(other);
        const QImage made = Shot(*other);
        QCOMPARE(DifferentPixels(made, expected), 0);
        // Shot as the active window again: the focus ring on "はじめる" shows from the
        // start, in the active window only.
        QApplication::setActiveWindow(light.get());
        QVERIFY(light->isActiveWindow());
        const FormProbe lit(*light);
        const FormProbe dim(*other);
        lit.button("Button2")->setFocus();
        QCOMPARE(DifferentPixels(Shot(*light), expected), 0);

        for (const char* name : {"Label3", "Label8", "Label11", "Label5", "Label14", "Label1", "Label13", "Label6"}) {
            QVERIFY2(DarkTextPixels(made, *other, dim.label(name)) > 5, name);
        }

        const QColor desktopBase = palette.color(QPalette::Base);
        QCOMPARE(dim.speedBox()->view()->palette().color(QPalette::Base), desktopBase);
        QCOMPARE(lit.speedBox()->view()->palette().color(QPalette::Base), desktopBase);
        const QRect speedBox(lit.speedBox()->mapTo(lit.clientArea(), QPoint(0, 0)), lit.speedBox()->size());
        QCOMPARE(DifferentPixels(made.copy(speedBox), expected.copy(speedBox)), 0);
        QMessageBox box(QMessageBox::Critical, QStringLiteral(" "), QStringLiteral("x"), QMessageBox::Ok, other.get());
        QCOMPARE(box.palette().color(QPalette::Window), palette.color(QPalette::Window));
    }
};

QTEST_MAIN(PaletteTest)
#include "palette_test.moc"
