// The game's icon: a grey skull with red eyes and white teeth, drawn in code.
#pragma once

#include <QIcon>
#include <QImage>

namespace pikoran::ui {

// The skull on a transparent square of `size` pixels (32 is the window icon;
// 64 and 128 serve desktop icons).
[[nodiscard]] QImage PikoranIconImage(int size = 32);

// The window icon: the 32-pixel image.
[[nodiscard]] QIcon PikoranIcon();

}  // namespace pikoran::ui
