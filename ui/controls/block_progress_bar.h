// TProgressBar drawn in blocks, the way the countdown has always looked.
#pragma once

#include <QProgressBar>

namespace pikoran::controls {

class BlockProgressBar final : public QProgressBar {
    Q_OBJECT
public:
    BlockProgressBar(QWidget* parent, const QString& name, const QRect& geometry);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace pikoran::controls
