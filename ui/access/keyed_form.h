// What the keys need of the game's window: its controls by the part they play, the
// game's state, and the two handlers a key stands in for. The form implements it.
#pragma once

#include <array>

class QObject;
class QWidget;

namespace pikoran::game {
class Game;
}  // namespace pikoran::game

namespace pikoran::controls {
class FormButton;
}  // namespace pikoran::controls
namespace pikoran::controls {
class FormPanel;
}  // namespace pikoran::controls
namespace pikoran::access {


class KeyedForm {
public:
    // The window itself: the keys' shortcuts and the focus ring live on it.
    [[nodiscard]] virtual QWidget& formWindow() = 0;
    // The board (Panel1) and the letter panel of its slot 0..9.
    [[nodiscard]] virtual pikoran::controls::FormPanel* boardPanel() const = 0;
    [[nodiscard]] virtual pikoran::controls::FormPanel* letterPanel(int slot) const = 0;
    // Where the focus stays while playing: "できたよ!!", "はじめる", "まいった"
    // (Button1, Button2, Button3); Esc takes it to "はじめる".
    [[nodiscard]] virtual std::array<pikoran::controls::FormButton*, 3> playButtons() const = 0;
    [[nodiscard]] virtual pikoran::controls::FormButton* dealButton() const = 0;
    // Where F2, F3 and F4 take the focus: the folder list, the file list, the speed box.
    [[nodiscard]] virtual QWidget* folderList() const = 0;
    [[nodiscard]] virtual QWidget* fileList() const = 0;
    [[nodiscard]] virtual QWidget* speedBox() const = 0;
    [[nodiscard]] virtual const pikoran::game::Game& game() const = 0;
    // A click on a letter panel, as the mouse gives it, and one on the best record's box.
    virtual void pclick(QObject* Sender) = 0;
    virtual void Panel15Click() = 0;
    // F5 and F6: the hint of the question, the cues off or on.
    virtual void AskHint() = 0;
    virtual void SwitchCues() = 0;

protected:
    ~KeyedForm() = default;
};

}  // namespace pikoran::access
