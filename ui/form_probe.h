// How tests, leak checks and benchmarks reach into the window: its controls and
// timers by their designer names, the letter panels by board slot, the browser and
// the client area. The form keeps its controls to itself; this looks them up.
#pragma once

#include <QString>

class QLineEdit;
class QTimer;
class QWidget;
class Tvorta;

namespace pikoran::ui {

class BlockProgressBar;
class DrawnBevel;
class DrawnLabel;
class DrawnShape;
class FormButton;
class FormPanel;
class ProblemBrowser;
class SpeedComboBox;

class FormProbe {
public:
    // The form outlives the probe.
    explicit FormProbe(const Tvorta& form) : form_(form) {}

    // The control of that designer name ("Button2", "Panel15", "Label9", "Timer1"
    // ...). A name the form has no such control for is a fault of the caller: it
    // ends the program, naming what was asked for.
    [[nodiscard]] FormButton* button(const QString& name) const;
    [[nodiscard]] FormPanel* panel(const QString& name) const;
    [[nodiscard]] DrawnLabel* label(const QString& name) const;
    [[nodiscard]] DrawnShape* shape(const QString& name) const;
    [[nodiscard]] DrawnBevel* bevel(const QString& name) const;
    [[nodiscard]] QLineEdit* edit(const QString& name) const;
    [[nodiscard]] QTimer* timer(const QString& name) const;
    [[nodiscard]] QWidget* widget(const QString& name) const;

    // The letter panel of board slot 0..9 (Panel2 ... Panel11).
    [[nodiscard]] FormPanel* letterPanel(int slot) const;
    [[nodiscard]] SpeedComboBox* speedBox() const;  // ComboBox1
    [[nodiscard]] BlockProgressBar* progressBar() const;  // ProgressBar1
    [[nodiscard]] ProblemBrowser* browser() const;
    // The 536 × 370 area that holds the controls (inside a scroll area).
    [[nodiscard]] QWidget* clientArea() const;

private:
    template <class T>
    [[nodiscard]] T* find(const QString& name) const;

    const Tvorta& form_;
};

}  // namespace pikoran::ui
