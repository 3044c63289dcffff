#include "platform/qt/qt_screens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace platform {

namespace {

QScreen* primary() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::primaryScreen();
}

// Top-left, y-down logical rectangle to bottom-left, y-up global coordinates.
Rect flipped(const QRect& r, int primaryHeight) {
    return {static_cast<double>(r.x()), static_cast<double>(primaryHeight - r.y() - r.height()),
            static_cast<double>(r.width()), static_cast<double>(r.height())};
}

} // namespace

std::optional<Rect> QtScreens::mainFrame() const {
    QScreen* s = primary();
    if (!s)
        return std::nullopt;
    return flipped(s->geometry(), s->geometry().height());
}

std::optional<Rect> QtScreens::mainVisibleFrame() const {
    QScreen* s = primary();
    if (!s)
        return std::nullopt;
    return flipped(s->availableGeometry(), s->geometry().height());
}

Point QtScreens::mouseLocation() const {
    QScreen* s = primary();
    if (!s)
        return {};
    const QPoint p = QCursor::pos(s);
    return {static_cast<double>(p.x()), static_cast<double>(s->geometry().height() - p.y())};
}

} // namespace platform
