// The game's icon: a grey skull with red eyes and white teeth, drawn in code.
#pragma once

#include <QIcon>
#include <QImage>

namespace pikoran::controls {

// The skull on a transparent square of `size` pixels.
[[nodiscard]] QImage PikoranIconImage(int size = 32);

// The sizes the window icon is drawn at.
inline constexpr int kWindowIconSizes[] = {16, 24, 32, 48, 64};

// The window icon: the skull at each of those sizes.
[[nodiscard]] QIcon PikoranIcon();

}  // namespace pikoran::controls
