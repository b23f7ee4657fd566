// Everything the window shows that the game changes, as plain data under the controls' names.
#pragma once

#include <array>
#include <string>

#include "shared_text.h"

namespace pikoran::game {

enum class Color { Black, White, Lime, Yellow, Blue, Red, Aqua, Cream };

// DealtUntimed: dealt with no countdown pace chosen. Hint: the speech is the
// question's hint; NoHint, CuesOff and CuesOn answer F5 and F6.
enum class MascotState { Greeting, Dealt, Correct, Wrong, TimeUp, GiveUp, DealtUntimed, Hint, NoHint, CuesOff, CuesOn };

// One letter panel (Panel2 ... Panel11). Captions are code page 932 bytes.
struct PanelView {
    std::string caption;
    bool visible = true;
    Color color = Color::Blue;
    Color fontColor = Color::White;
    int top = 40;
    bool operator==(const PanelView&) const = default;
};

struct EditView {
    SharedText text;  // code page 932 bytes; an answer can be as long as its line
    bool visible = true;
    bool operator==(const EditView&) const = default;
};

// The four mascot values that change: Label1's speech (UTF-8, the game's own words),
// Shape4's top and height (the mouth) and Shape1's brush (the face).
struct MascotView {
    MascotState state = MascotState::Greeting;
    std::string Label1;
    int Shape4Top = 72;
    int Shape4Height = 9;
    Color Shape1Color = Color::Cream;
    bool operator==(const MascotView&) const = default;
};

struct TimerView {
    bool enabled = false;
    int intervalMs = 0;
    bool operator==(const TimerView&) const = default;
};

// Design-time values are the defaults; the game changes them through its handlers.
struct View {
    std::array<PanelView, 10> panels = DesignPanels();  // slot i = Panel(i + 2)
    EditView Edit2{"", true};
    EditView Edit3{"Edit3", true};
    EditView Edit4{"Edit4", true};
    std::string Label7 = "0";    // score of the game (final-score box)
    std::string Label9 = "0";    // question number
    std::string Label10 = "0";   // correct answers
    std::string Label12 = "0";   // best record, as read or written (code page 932 bytes)
    std::string Label14 = "?????";  // level text
    bool Label13Visible = true;  // credit label
    bool Panel14Visible = false; // final-score box
    bool Shape9Visible = false;  // its red frame
    int ProgressBar1 = 60;
    TimerView Timer1{false, 5};
    TimerView Timer2{false, 1000};
    MascotView mascot;

    bool operator==(const View&) const = default;

    // "*", the eight letters of ピコランポロリン in code page 932, "*".
    static std::array<PanelView, 10> DesignPanels() {
        static constexpr std::array<const char*, 10> kTitle = {
            "*", "\x83\x73", "\x83\x52", "\x83\x89", "\x83\x93",
            "\x83\x7C", "\x83\x8D", "\x83\x8A", "\x83\x93", "*"};
        std::array<PanelView, 10> p{};
        for (std::size_t i = 0; i < p.size(); ++i) p[i].caption = kTitle[i];
        return p;
    }
};

}  // namespace pikoran::game
