#pragma once

// The auto-click panel built from its real form on the fake platform, shown off screen.

#include "app/storyboard/scenes.h"
#include "autoclick/auto_click_view_controller.h"
#include "fakes/fake_platform.h"

#include <QAbstractButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace autoclicktest {

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        panel = std::make_unique<autoclick::AutoClickViewController>();
        panel->viewLoader = [](platform::ViewController& vc) {
            return app::scenes::loadAutoClickView(
                static_cast<autoclick::AutoClickViewController&>(vc));
        };
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(panel->view());
        window->show();
        p.screens.mouse = {100, 100};
    }
    void TearDown() override {
        panel.reset();
        window.reset();
    }

    // Near the left edge: a radio button only takes clicks on its mark and its text.
    void click(QAbstractButton* b) {
        QTest::mouseClick(b, Qt::LeftButton, {},
                          QPoint(std::min(8, b->width() / 2), b->height() / 2));
    }
    bool running() const { return !panel->hoursButton->isEnabled(); }
    void chord(std::uint16_t key) {
        p.monitors.deliver(12, 55);
        p.monitors.deliver(12, 58);
        p.monitors.deliver(10, key);
    }
    void setInterval(int h, int m, int s, int ms) {
        panel->hoursButton->setCurrentIndex(h);
        panel->minsButton->setCurrentIndex(m);
        panel->secButton->setCurrentIndex(s);
        panel->mSecButton->setCurrentIndex(ms);
    }
    void addPoint(double x, double y, double delay) {
        panel->dataArray.push_back({x, y, 1, delay});
    }
    std::vector<double> clickTimes() const {
        std::vector<double> t;
        for (const auto& e : p.input.posted) {
            if (e.event.type == 1 || e.event.type == 3)
                t.push_back(e.time);
        }
        return t;
    }

    fakes::FakePlatform p;
    std::unique_ptr<autoclick::AutoClickViewController> panel;
    std::unique_ptr<QWidget> window;
};

// "t=0.000 down L @(100,800) | t=0.000 up L @(100,800) | ..." for one click at each time.
inline std::string clicksAt(const std::vector<double>& times, const char* where = "L @(100,800)") {
    std::string out;
    for (double t : times) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "t=%.3f down %s | t=%.3f up %s", t, where, t, where);
        if (!out.empty())
            out += " | ";
        out += buf;
    }
    return out;
}

} // namespace autoclicktest
