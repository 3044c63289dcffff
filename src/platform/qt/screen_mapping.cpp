#include "platform/qt/screen_mapping.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace platform {

std::vector<ScreenGeometry> currentScreenGeometries() {
    std::vector<ScreenGeometry> out;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return out;
    QScreen* primary = QGuiApplication::primaryScreen();
    auto add = [&out](const QScreen* s) {
        const QRect g = s->geometry();
        out.push_back({{static_cast<double>(g.x()), static_cast<double>(g.y()),
                        static_cast<double>(g.width()), static_cast<double>(g.height())},
                       s->devicePixelRatio()});
    };
    if (primary)
        add(primary);
    for (const QScreen* s : QGuiApplication::screens())
        if (s != primary)
            add(s);
    return out;
}

Point logicalToRootPixels(Point p) {
    return logicalToDevice(p, currentScreenGeometries());
}

Point logicalToDevice(Point p, const std::vector<ScreenGeometry>& screens) {
    if (screens.empty())
        return p;
    auto distance = [&p](const Rect& r) {
        const double dx =
            p.x < r.x ? r.x - p.x : (p.x >= r.x + r.width ? p.x - (r.x + r.width) : 0);
        const double dy =
            p.y < r.y ? r.y - p.y : (p.y >= r.y + r.height ? p.y - (r.y + r.height) : 0);
        return std::hypot(dx, dy);
    };
    const ScreenGeometry* best = nullptr;
    for (const ScreenGeometry& s : screens) {
        const Rect& g = s.logical;
        if (p.x >= g.x && p.x < g.x + g.width && p.y >= g.y && p.y < g.y + g.height) {
            best = &s;
            break;
        }
    }
    if (!best) {
        best = &screens.front();
        double bestDistance = distance(best->logical);
        for (const ScreenGeometry& s : screens) {
            const double d = distance(s.logical);
            if (d < bestDistance) {
                best = &s;
                bestDistance = d;
            }
        }
    }
    const double r = best->devicePixelRatio > 0 ? best->devicePixelRatio : 1;
    return {best->logical.x + (p.x - best->logical.x) * r,
            best->logical.y + (p.y - best->logical.y) * r};
}

} // namespace platform
