// The face's geometry; later shapes cover earlier ones.
#include "mascot.h"

#include <QString>

#include "drawn_items.h"
#include "form_panel.h"
#include "hints.h"
#include "named_colors.h"

namespace pikoran::ui {

namespace {
using Kind = DrawnShape::Kind;
}

Mascot::Mascot(FormPanel* panel)
    : Shape7(new DrawnShape(panel, QStringLiteral("Shape7"), QRect(56, 32, 33, 33), Kind::Ellipse, kBlack)),
      Shape1(new DrawnShape(panel, QStringLiteral("Shape1"), QRect(0, 40, 121, 57), Kind::Ellipse, kCream)),
      Shape2(new DrawnShape(panel, QStringLiteral("Shape2"), QRect(24, 48, 17, 17), Kind::Ellipse, kWhite)),
      Shape3(new DrawnShape(panel, QStringLiteral("Shape3"), QRect(64, 48, 25, 17), Kind::Ellipse, kWhite)),
      Shape6(new DrawnShape(panel, QStringLiteral("Shape6"), QRect(72, 48, 5, 9), Kind::Circle, kBlack)),
      Shape5(new DrawnShape(panel, QStringLiteral("Shape5"), QRect(32, 48, 5, 9), Kind::Circle, kBlack)),
      Shape4(new DrawnShape(panel, QStringLiteral("Shape4"), QRect(8, 72, 97, 9), Kind::Ellipse, kWhite)),
      Shape8(new DrawnShape(panel, QStringLiteral("Shape8"), QRect(0, 0, 121, 25), Kind::Ellipse, kWhite)),
      Label1(new DrawnLabel(panel, QStringLiteral("Label1"), QPoint(16, 8))) {
    SetHint(Shape1, QStringLiteral("むずかしいぞー"));
    SetShowHint(Shape1, true);
    SetHint(Shape4, QStringLiteral("目がまわりそう"));
    SetShowHint(Shape4, true);
    Label1->setColor(kWhite);
}

void Mascot::show(const pikoran::MascotView& view) {
    Label1->setCaption(QString::fromStdString(view.Label1));
    Shape4->setGeometry(QRect(8, view.Shape4Top, 97, view.Shape4Height));
    Shape1->setBrushColor(ToQColor(view.Shape1Color));
}

}  // namespace pikoran::ui
