// A sunken trough with highlight-coloured blocks, two pixels apart, filled from the left.
#include "block_progress_bar.h"

#include <QPainter>

#include "frame3d.h"
#include "named_colors.h"

namespace pikoran::controls {

// Draws a progress bar as a sunken trough filled from the left with blocks. The constructor names
// and places the bar, hides its text and takes it out of the focus chain; paintEvent draws the
// frame and face, then blocks for the value's share of the range.
BlockProgressBar::BlockProgressBar(QWidget* parent, const QString& name, const QRect& geometry)
    : QProgressBar(parent) {
    setObjectName(name);
    setGeometry(geometry);
    setTextVisible(false);
    setFocusPolicy(Qt::NoFocus);
}

void BlockProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect trough = rect();
    Frame3D(painter, trough, kEdgeDark, kEdgeLight, 1);
    painter.fillRect(trough, kBtnFace);
    const QRect area = trough.adjusted(1, 1, -1, -1);
    const int span = maximum() - minimum();
    // An empty or reversed range, or no room inside the frame, leaves the trough unfilled.
    if (span <= 0 || area.width() <= 0 || area.height() <= 0) return;
    // Widened to 64 bits before multiplying; e.g. width 100, range 0–200, value 50 gives 25
    // pixels.
    const int filled = static_cast<int>(static_cast<qint64>(area.width()) * (value() - minimum()) / span);
    const int block = std::max(2, area.height() * 2 / 3);
    const int gap = 2;
    // With height 12, blocks are 8 wide at x = 0, 10, 20; the last is cut to end at `filled`.
    for (int x = 0; x < filled; x += block + gap) {
        painter.fillRect(area.left() + x, area.top(), std::min(block, filled - x), area.height(), kHighlight);
    }
}

}  // namespace pikoran::controls
