// How tests, leak checks and benchmarks reach into the window: its controls and
// timers by their designer names, the letter panels by board slot, the browser and
// the client area. The form keeps its controls to itself; this looks them up.
#pragma once

#include <QString>

class QLineEdit;
class QTimer;
class QWidget;
class Tvorta;

namespace pikoran::controls {
class BlockProgressBar;
}  // namespace pikoran::controls
namespace pikoran::controls {
class DrawnBevel;
}  // namespace pikoran::controls
namespace pikoran::controls {
class DrawnLabel;
}  // namespace pikoran::controls
namespace pikoran::controls {
class DrawnShape;
}  // namespace pikoran::controls
namespace pikoran::controls {
class FormButton;
}  // namespace pikoran::controls
namespace pikoran::controls {
class FormPanel;
}  // namespace pikoran::controls
namespace pikoran::browser {
class ProblemBrowser;
}  // namespace pikoran::browser
namespace pikoran::controls {
class SpeedComboBox;
}  // namespace pikoran::controls
namespace pikoran::ui {


class FormProbe {
public:
    // The form outlives the probe.
    explicit FormProbe(const Tvorta& form) : form_(form) {}

    // The control of that designer name ("Button2", "Panel15", "Label9", "Timer1"
    // ...). A name the form has no such control for is a fault of the caller: it
    // ends the program, naming what was asked for.
    [[nodiscard]] pikoran::controls::FormButton* button(const QString& name) const;
    [[nodiscard]] pikoran::controls::FormPanel* panel(const QString& name) const;
    [[nodiscard]] pikoran::controls::DrawnLabel* label(const QString& name) const;
    [[nodiscard]] pikoran::controls::DrawnShape* shape(const QString& name) const;
    [[nodiscard]] pikoran::controls::DrawnBevel* bevel(const QString& name) const;
    [[nodiscard]] QLineEdit* edit(const QString& name) const;
    [[nodiscard]] QTimer* timer(const QString& name) const;
    [[nodiscard]] QWidget* widget(const QString& name) const;

    // The letter panel of board slot 0..9 (Panel2 ... Panel11).
    [[nodiscard]] pikoran::controls::FormPanel* letterPanel(int slot) const;
    [[nodiscard]] pikoran::controls::SpeedComboBox* speedBox() const;  // ComboBox1
    [[nodiscard]] pikoran::controls::BlockProgressBar* progressBar() const;  // ProgressBar1
    [[nodiscard]] pikoran::browser::ProblemBrowser* browser() const;
    // The 536 × 370 area that holds the controls (inside a scroll area).
    [[nodiscard]] QWidget* clientArea() const;

private:
    template <class T>
    [[nodiscard]] T* find(const QString& name) const;

    const Tvorta& form_;
};

}  // namespace pikoran::ui
