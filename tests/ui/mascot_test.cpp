// The mascot's face: its pixels in each state, and where its two hints show.
#include <QTest>

#include "drawn_items.h"
#include "form_panel.h"
#include "hints.h"
#include "mascot.h"
#include "view.h"

Q_DECLARE_METATYPE(pikoran::game::MascotView)

using pikoran::controls::FormPanel;
using pikoran::controls::Mascot;
using pikoran::game::Color;
using pikoran::game::MascotState;
using pikoran::game::MascotView;

namespace {

const QColor kLime(0, 255, 0);
const QColor kCream(255, 251, 240);
const QColor kAqua(0, 255, 255);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

MascotView Look(const char* speech, int mouthTop, int mouthHeight, Color face) {
    return MascotView{MascotState::Dealt, speech, mouthTop, mouthHeight, face};
}

struct Probe {
    QPoint at;
    QColor color;
};

}  // namespace

class MascotTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> top_;
    FormPanel* panel_ = nullptr;
    std::unique_ptr<Mascot> mascot_;

private slots:
    void init() {
        top_ = std::make_unique<QWidget>();
        QFont font(QStringLiteral("IPAPGothic"));
        font.setPixelSize(12);
        top_->setFont(font);
        panel_ = new FormPanel(top_.get(), QStringLiteral("Panel16"), QRect(0, 0, 121, 97));
        panel_->setBevelOuter(FormPanel::Bevel::None);
        panel_->setColor(kLime);
        panel_->setCaption(QStringLiteral("Panel16"));
        mascot_ = std::make_unique<Mascot>(panel_);
        mascot_->show(Look("もんだいだすよー", 72, 9, Color::Cream));
    }
    void cleanup() {
        mascot_.reset();
        top_.reset();
    }

    void paintingOrderAndNames() {
        QStringList names;
        for (const auto* item : panel_->items()) names << item->objectName();
        QCOMPARE(names, QString("Shape7 Shape1 Shape2 Shape3 Shape6 Shape5 Shape4 Shape8 Label1").split(' '));
        QCOMPARE(mascot_->Label1->geometry().topLeft(), QPoint(16, 8));
        QCOMPARE(mascot_->Label1->geometry().height(), 12);
        QCOMPARE(mascot_->Label1->color(), kWhite);
        // The longest remark still ends inside the bubble.
        mascot_->show(Look("わかんないだろー", 67, 9, Color::Cream));
        QVERIFY(mascot_->Label1->geometry().right() < 115);
    }

    // Pupils are circles as wide as their box, centred in it: rows 50 to 54, each two
    // pixels from its eye's centre towards the middle of the face.
    void eyesAndStartUpFace() {
        const QImage face = panel_->grab().toImage();
        const Probe probes[] = {
            {{34, 50}, kBlack}, {{34, 54}, kBlack}, {{34, 49}, kWhite}, {{34, 55}, kWhite},  // left pupil
            {{32, 52}, kBlack}, {{36, 52}, kBlack}, {{31, 52}, kWhite}, {{37, 52}, kWhite},
            {{74, 50}, kBlack}, {{74, 54}, kBlack}, {{74, 49}, kWhite}, {{74, 55}, kWhite},  // right pupil
            {{72, 52}, kBlack}, {{76, 52}, kBlack}, {{71, 52}, kWhite}, {{77, 52}, kWhite},
            {{30, 60}, kWhite}, {{84, 56}, kWhite},     // the eyes below the pupils
            {{72, 34}, kBlack},                         // the disc above the head
            {{1, 41}, kLime},   {{119, 95}, kLime},     // corners outside the face
            {{60, 92}, kCream}, {{10, 60}, kCream},     // the face
            {{56, 76}, kWhite}, {{56, 70}, kCream},     // the thin mouth at 72
            {{110, 12}, kWhite}, {{60, 30}, kLime},     // the bubble, the gap below it
        };
        for (const Probe& p : probes) {
            QVERIFY2(face.pixelColor(p.at) == p.color,
                     qPrintable(QStringLiteral("(%1, %2) is %3").arg(p.at.x()).arg(p.at.y()).arg(face.pixelColor(p.at).name())));
        }
        // The outlines are drawn inside the shapes' boxes.
        QCOMPARE(face.pixelColor(60, 96), kBlack);  // the face's lowest row
        QCOMPARE(face.pixelColor(0, 68), kBlack);   // its left end
        QCOMPARE(face.pixelColor(120, 68), kBlack); // its right end
    }

    void statesChangeMouthAndFace_data() {
        QTest::addColumn<MascotView>("look");
        QTest::addColumn<QPoint>("mouth");   // a point inside the mouth
        QTest::addColumn<QPoint>("cheek");   // a point of the face outside it
        QTest::addColumn<QColor>("face");
        QTest::newRow("dealt") << Look("わかんないだろー", 67, 9, Color::Cream) << QPoint(56, 71) << QPoint(56, 78) << kCream;
        QTest::newRow("wrong") << Look("ちがうよー", 67, 25, Color::Cream) << QPoint(56, 85) << QPoint(56, 93) << kCream;
        QTest::newRow("correct") << Look("やるね", 80, 9, Color::Aqua) << QPoint(56, 84) << QPoint(56, 76) << kAqua;
        QTest::newRow("time up") << Look("じかんぎれー", 67, 25, Color::Cream) << QPoint(56, 70) << QPoint(56, 93) << kCream;
    }

    void statesChangeMouthAndFace() {
        QFETCH(MascotView, look);
        QFETCH(QPoint, mouth);
        QFETCH(QPoint, cheek);
        QFETCH(QColor, face);
        mascot_->show(look);
        QCOMPARE(mascot_->Label1->caption(), QString::fromStdString(look.Label1));
        QCOMPARE(mascot_->Shape4->geometry(), QRect(8, look.Shape4Top, 97, look.Shape4Height));
        const QImage image = panel_->grab().toImage();
        QCOMPARE(image.pixelColor(mouth), kWhite);
        QCOMPARE(image.pixelColor(cheek), face);
        // The mouth's hint follows the mouth.
        QCOMPARE(pikoran::controls::ResolveHint(pikoran::controls::ControlAt(panel_, mouth)), QStringLiteral("目がまわりそう"));
        QCOMPARE(pikoran::controls::ResolveHint(pikoran::controls::ControlAt(panel_, cheek)), QStringLiteral("むずかしいぞー"));
    }
};


QTEST_MAIN(MascotTest)
#include "mascot_test.moc"
