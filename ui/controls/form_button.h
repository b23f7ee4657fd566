// TButton: a push button that Space and Enter both click while it has the focus.
#pragma once

#include <QPushButton>

namespace pikoran::controls {

class FormButton final : public QPushButton {
    Q_OBJECT
public:
    FormButton(QWidget* parent, const QString& name, const QRect& geometry, const QString& caption);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace pikoran::controls
