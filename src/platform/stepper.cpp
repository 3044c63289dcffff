#include "platform/stepper.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>

namespace platform {

Stepper::Stepper(QWidget* parent) : QSpinBox(parent) {
    lineEdit()->hide();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Stepper::sizeHint() const {
    ensurePolished();
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    const int height = QSpinBox::sizeHint().height();
    // The styles put the arrows at the right edge with a fixed width: measure them in a wide
    // box, then keep the frame's left part and the arrows with the frame on their right.
    const int probe = 400;
    opt.rect = QRect(0, 0, probe, height);
    const QRect up = style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, this);
    const QRect edit =
        style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, this);
    if (!up.isValid())
        return QSpinBox::sizeHint();
    return {probe - up.left() + std::max(0, edit.left()), height};
}

} // namespace platform
