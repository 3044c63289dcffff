#pragma once

#include <QSpinBox>

namespace platform {

// A stepper: the up and down arrows of a spin box without its text, for a number that a field
// beside it shows. Its size is that of the arrows in the current style, so a layout never
// squeezes them.
class Stepper : public QSpinBox {
    Q_OBJECT
public:
    explicit Stepper(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace platform
