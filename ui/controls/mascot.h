// The mascot in Panel16: a face of eight shapes and the speech label above it.
#pragma once

#include "view.h"

class QLabel;

namespace pikoran::controls {

class DrawnLabel;
class DrawnShape;
class FormPanel;

class Mascot {
public:
    // Draws the face into `panel` (121 × 97, lime, no bevel) in painting order.
    explicit Mascot(FormPanel* panel);

    // Shows the four values that change: the speech, the mouth's top and height,
    // the face colour. Values already shown are left alone. Speech too long for the
    // bubble (a hint) is wrapped in a balloon as wide as the panel, over the face.
    void show(const pikoran::game::MascotView& view);
    // The balloon of long speech; null until a speech first needs it.
    [[nodiscard]] QLabel* balloon() const { return balloon_; }

    DrawnShape* Shape7;  // black disc behind the head
    DrawnShape* Shape1;  // the face
    DrawnShape* Shape2;  // left eye
    DrawnShape* Shape3;  // right eye
    DrawnShape* Shape6;  // right pupil
    DrawnShape* Shape5;  // left pupil
    DrawnShape* Shape4;  // the mouth
    DrawnShape* Shape8;  // the speech bubble
    DrawnLabel* Label1;  // the speech

private:
    FormPanel* panel_;
    QLabel* balloon_ = nullptr;  // a child of the panel
};

}  // namespace pikoran::controls
