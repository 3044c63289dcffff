#include "platform/qt/screen_mapping.h"

#include <gtest/gtest.h>

namespace {

using platform::logicalToDevice;
using platform::Point;
using platform::ScreenGeometry;

TEST(ScreenMapping, LogicalPointsToRootPixelsPerScreen) {
    // A HiDPI primary (1440x900 points, 2880x1800 pixels) and a plain screen to its right; X
    // places the second at x = 1440, the same number in points and pixels.
    const std::vector<ScreenGeometry> two = {{{0, 0, 1440, 900}, 2}, {{1440, 0, 1920, 1080}, 1}};
    const std::vector<ScreenGeometry> one = {{{0, 0, 800, 600}, 1}};
    const std::vector<ScreenGeometry> scaledRight = {{{0, 0, 1920, 1080}, 1},
                                                     {{1920, 0, 1280, 720}, 1.5}};
    struct Case {
        const char* what;
        const std::vector<ScreenGeometry>* screens;
        Point in;
        Point out;
    } cases[] = {
        {"plain screen", &one, {100, 200}, {100, 200}},
        {"hidpi primary", &two, {100, 200}, {200, 400}},
        {"hidpi bottom right", &two, {1439.5, 899.5}, {2879, 1799}},
        {"second screen", &two, {1500, 100}, {1500, 100}},
        {"second screen origin", &two, {1440, 0}, {1440, 0}},
        {"scaled screen right", &scaledRight, {2020, 100}, {2070, 150}},
        {"left of everything: nearest is primary", &two, {-10, 50}, {-20, 100}},
        {"below the second screen", &two, {2000, 1200}, {2000, 1200}},
        {"no screens: taken as pixels", nullptr, {33, 44}, {33, 44}},
    };
    const std::vector<ScreenGeometry> none;
    for (const Case& c : cases)
        EXPECT_EQ(logicalToDevice(c.in, c.screens ? *c.screens : none), c.out) << c.what;
}

} // namespace
