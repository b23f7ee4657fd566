// The face's geometry; later shapes cover earlier ones.
#include "mascot.h"

#include <QFontMetrics>
#include <QLabel>
#include <QString>

#include <algorithm>

#include "drawn_items.h"
#include "form_panel.h"
#include "hints.h"
#include "named_colors.h"

namespace pikoran::controls {

namespace {
using Kind = DrawnShape::Kind;

// The speech ends by here to stay inside the bubble.
constexpr int kBubbleTextRight = 114;
}

// The members are built in their declaration order, and this is also the order in which the panel
// paints its drawn items. Reordering the fields in the header therefore restacks the face. Shape7
// lies under everything, and Label1 is drawn last, over the white bubble Shape8.
Mascot::Mascot(FormPanel* panel)
    : Shape7(new DrawnShape(panel, QStringLiteral("Shape7"), QRect(56, 32, 33, 33), Kind::Ellipse, kBlack)),
      Shape1(new DrawnShape(panel, QStringLiteral("Shape1"), QRect(0, 40, 121, 57), Kind::Ellipse, kCream)),
      Shape2(new DrawnShape(panel, QStringLiteral("Shape2"), QRect(24, 48, 17, 17), Kind::Ellipse, kWhite)),
      Shape3(new DrawnShape(panel, QStringLiteral("Shape3"), QRect(64, 48, 25, 17), Kind::Ellipse, kWhite)),
      Shape6(new DrawnShape(panel, QStringLiteral("Shape6"), QRect(72, 48, 5, 9), Kind::Circle, kBlack)),
      Shape5(new DrawnShape(panel, QStringLiteral("Shape5"), QRect(32, 48, 5, 9), Kind::Circle, kBlack)),
      Shape4(new DrawnShape(panel, QStringLiteral("Shape4"), QRect(8, 72, 97, 9), Kind::Ellipse, kWhite)),
      Shape8(new DrawnShape(panel, QStringLiteral("Shape8"), QRect(0, 0, 121, 25), Kind::Ellipse, kWhite)),
      Label1(new DrawnLabel(panel, QStringLiteral("Label1"), QPoint(16, 8))),
      panel_(panel) {
    // Only the face and the mouth get a flag of their own. Every other shape and the label take
    // the panel's flag and hint.
    SetHint(Shape1, QStringLiteral("むずかしいぞー"));
    SetShowHint(Shape1, true);
    SetHint(Shape4, QStringLiteral("目がまわりそう"));
    SetShowHint(Shape4, true);
    // The white background of the label matches the bubble behind it.
    Label1->setColor(kWhite);
}

void Mascot::show(const pikoran::game::MascotView& view) {
    const QString speech = QString::fromStdString(view.Label1);
    Label1->setCaption(speech);
    // The test measures the whole speech from the label's left edge. With that edge at 16, a
    // speech 98 pixels wide ends at 114 and fits, while one 99 wide does not.
    const bool fits = Label1->geometry().left() + QFontMetrics(Label1->font()).horizontalAdvance(speech) <= kBubbleTextRight;
    // The balloon is built only on the first speech that overflows, and it is kept for every later
    // show.
    if (!fits && balloon_ == nullptr) {
        balloon_ = new QLabel(panel_);
        balloon_->setObjectName(QStringLiteral("balloon"));
        balloon_->setWordWrap(true);
        balloon_->setMargin(2);
        balloon_->setFrameShape(QFrame::Box);
        balloon_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        balloon_->setAutoFillBackground(true);
        QPalette colours = balloon_->palette();
        colours.setColor(QPalette::Window, kWhite);
        colours.setColor(QPalette::WindowText, Label1->fontColor());
        balloon_->setPalette(colours);
        // The face's hints still answer under it, and its speech is the panel's own.
        balloon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (balloon_ != nullptr) {
        // Speech that fits only hides the balloon, because Label1 already shows it in the bubble.
        if (fits) {
            balloon_->hide();
        } else {
            balloon_->setFont(Label1->font());
            balloon_->setText(speech);
            const int width = panel_->width();
            // The word-wrapped text is given its needed height for the full panel width, but never
            // more than the panel's height.
            balloon_->setGeometry(0, 0, width, std::min(panel_->height(), balloon_->heightForWidth(width)));
            balloon_->show();
            balloon_->raise();
        }
    }
    // Only the mouth's top and height change; its left edge of 8 and width of 97 stay fixed. An
    // unchanged rectangle or colour returns early from its setter, so nothing is repainted.
    Shape4->setGeometry(QRect(8, view.Shape4Top, 97, view.Shape4Height));
    Shape1->setBrushColor(ToQColor(view.Shape1Color));
}

}  // namespace pikoran::controls
