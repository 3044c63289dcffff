#include "platform/qt/qt_screen_capture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <cmath>
#include <vector>

namespace platform {

namespace {

QRect deviceRect(const QScreen* s) {
    const QRect g = s->geometry();
    const double r = s->devicePixelRatio();
    return {g.topLeft(), QSize(static_cast<int>(std::lround(g.width() * r)),
                               static_cast<int>(std::lround(g.height() * r)))};
}

} // namespace

std::optional<QImage> QtScreenCapture::captureAll() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    const QList<QScreen*> screens = QGuiApplication::screens();
    QRect bounds;
    for (const QScreen* s : screens)
        bounds = bounds.united(deviceRect(s));
    if (bounds.isEmpty())
        return std::nullopt;

    QImage out(bounds.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    bool any = false;
    {
        QPainter painter(&out);
        for (QScreen* s : screens) {
            QImage shot = s->grabWindow(0).toImage();
            if (shot.isNull())
                continue;
            // Paint pixel for pixel: with its ratio left on, the painter would scale it to points.
            shot.setDevicePixelRatio(1);
            painter.drawImage(deviceRect(s).topLeft() - bounds.topLeft(), shot);
            any = true;
        }
    }
    if (!any)
        return std::nullopt;
    return out;
}

} // namespace platform
