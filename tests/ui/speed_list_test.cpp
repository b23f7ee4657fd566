// The speed list under the mouse wheel: it changes the pace only with the focus.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "speed_combo_box.h"

using pikoran::controls::SpeedComboBox;

class SpeedListTest : public QObject {
    Q_OBJECT

    static void wheel(QWidget* target, int steps) {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }

private slots:
    void wheelNeedsTheFocus() {
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("はじめる"), &window);
        button->setGeometry(0, 0, 80, 24);
        auto* list = new SpeedComboBox(&window, QStringLiteral("ComboBox1"), QRect(0, 40, 80, 21),
                                       {QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("300")});
        list->setItemIndex(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        button->setFocus();
        QSignalSpy changes(list, &SpeedComboBox::itemIndexChanged);

        // Scrolling past it, with the focus elsewhere: the pace stays.
        wheel(list, 1);
        wheel(list->lineEdit(), 1);
        QCOMPARE(list->itemIndex(), 1);
        QCOMPARE(changes.count(), 0);
        QVERIFY(button->hasFocus());

        // With the focus, the wheel moves through the items as always.
        list->lineEdit()->setFocus();
        wheel(list, 1);
        QCOMPARE(list->itemIndex(), 2);
        QCOMPARE(changes.count(), 1);
    }
};

QTEST_MAIN(SpeedListTest)
#include "speed_list_test.moc"
