// Qt's own texts come out in Japanese once its translation is installed.
#include "qt_translation.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <memory>

class QtTranslationTest : public QObject {
    Q_OBJECT
private slots:
    // Cancel's text is read before the translation goes in, so the check below proves the install
    // changed it rather than a translation already in effect.
    void buttonsAndMenusSpeakJapanese() {
        QMessageBox before;
        before.setStandardButtons(QMessageBox::Cancel);
        const QString english = before.button(QMessageBox::Cancel)->text();

        QVERIFY(pikoran::platform::InstallQtTranslation(*QCoreApplication::instance()));

        QMessageBox box;
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        const QString cancel = box.button(QMessageBox::Cancel)->text();
        QVERIFY2(cancel != english, qPrintable(cancel));
        QCOMPARE(cancel, QStringLiteral("キャンセル"));

        // The speed list is an editable combo box: its context menu is its edit box's.
        QLineEdit edit(QStringLiteral("500"));
        // The caller owns the menu this call returns, hence the unique_ptr.
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (const QAction* a : menu->actions())
            if (!a->isSeparator()) texts << a->text();
        // Without this, an empty menu would pass the loop below with nothing checked.
        QVERIFY(!texts.isEmpty());
        for (const QString& t : texts) {
            bool japanese = false;
            // A text counts as Japanese once any character is at or above U+3040, where hiragana
            // begins; plain ASCII letters and the '&' accelerator mark lie below it.
            for (QChar c : t) japanese = japanese || c.unicode() >= 0x3040;
            QVERIFY2(japanese, qPrintable(texts.join(QStringLiteral(" | "))));
        }
    }
};

QTEST_MAIN(QtTranslationTest)
#include "qt_translation_test.moc"
