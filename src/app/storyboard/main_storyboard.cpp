#include "app/storyboard/main_storyboard.h"

#include "app/home_tab_view_controller.h"
#include "app/home_window_controller.h"
#include "app/storyboard/scenes.h"
#include "autoclick/auto_click_view_controller.h"
#include "autoclick/choose_point_view_controller.h"
#include "autoclick/choose_point_window_controller.h"
#include "recorder/playback_control_view_controller.h"
#include "recorder/playback_control_window_controller.h"
#include "recorder/recorder_view_controller.h"

#include <QWidget>

namespace app {

namespace {

// Wires a view controller of class VC to its scene's form.
template <class VC, QWidget* (*Load)(VC&)> void setViewLoader(VC& vc) {
    vc.viewLoader = [](platform::ViewController& c) { return Load(static_cast<VC&>(c)); };
}

template <class WC, QWidget* (*Load)(WC&)> void setWindowLoader(WC& wc) {
    wc.windowLoader = [](platform::WindowController& c) { return Load(static_cast<WC&>(c)); };
}

} // namespace

platform::WindowController* MainStoryboard::instantiateInitialController() {
    auto* autoClick = new autoclick::AutoClickViewController;
    setViewLoader<autoclick::AutoClickViewController, scenes::loadAutoClickView>(*autoClick);
    auto* recorder = new recorder::RecorderViewController;
    setViewLoader<recorder::RecorderViewController, scenes::loadRecorderView>(*recorder);

    auto* tabs = new HomeTabViewController;
    tabs->addTabViewItem(autoClick, QString::fromUtf8(autoClickTabLabel));
    tabs->addTabViewItem(recorder, QString::fromUtf8(recorderTabLabel));

    auto* home = new HomeWindowController;
    home->setContentViewController(tabs);
    setWindowLoader<HomeWindowController, scenes::loadHomeWindow>(*home);
    home->window();
    return home;
}

QObject* MainStoryboard::instantiateController(const std::string& identifier) {
    platform::WindowController* controller = nullptr;
    if (identifier == "ChoosePointWindowController") {
        auto* content = new autoclick::ChoosePointViewController;
        setViewLoader<autoclick::ChoosePointViewController, scenes::loadChoosePointView>(*content);
        auto* wc = new autoclick::ChoosePointWindowController;
        setWindowLoader<autoclick::ChoosePointWindowController, scenes::loadChoosePointWindow>(*wc);
        wc->setContentViewController(content);
        controller = wc;
    } else if (identifier == "PlaybackControlWindowController") {
        auto* content = new recorder::PlaybackControlViewController;
        setViewLoader<recorder::PlaybackControlViewController, scenes::loadPlaybackControlView>(
            *content);
        auto* wc = new recorder::PlaybackControlWindowController;
        setWindowLoader<recorder::PlaybackControlWindowController,
                        scenes::loadPlaybackControlWindow>(*wc);
        wc->setContentViewController(content);
        controller = wc;
    } else {
        return nullptr;
    }
    // Nobody keeps these: they go with their window.
    controller->setReleasedWhenClosed(true);
    controller->window();
    return controller;
}

} // namespace app
