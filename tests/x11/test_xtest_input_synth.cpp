#include "platform/x11/xtest_input_synth.h"

#include "support/xvfb.h"

#include <gtest/gtest.h>

// Xlib last: its macros (None, Bool, Status) clash with Qt and GoogleTest.
#include "support/xi_observer.h"

namespace {

using platform::SynthEvent;
using platform::x11::XTestInputSynth;
using testsupport::XiObserver;

// Qt runs offscreen here (one 800x800 screen at ratio 1), so event points are root pixels.
struct XTestSynthTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        server.exportEnvironment(); // the cookie for the connections below
        observer.emplace(server.display());
        ASSERT_TRUE(observer->ok());
        synth.emplace(server.display());
        ASSERT_TRUE(synth->isOpen());
    }
    void post(std::uint32_t type, double x, double y) {
        const auto e = synth->createMouseEvent(type, {x, y}, 0);
        ASSERT_TRUE(e) << type;
        synth->post(*e);
    }
    void key(std::uint16_t vk, bool down) {
        const auto e = synth->createKeyboardEvent(vk, down);
        ASSERT_TRUE(e) << vk;
        synth->post(*e);
    }
    testsupport::XvfbServer server;
    std::optional<XiObserver> observer;
    std::optional<XTestInputSynth> synth;
};

TEST_F(XTestSynthTest, MouseEventsMoveThenPressAtTheirPoints) {
    post(1, 100, 200);
    post(2, 100, 200);
    post(3, 300, 400);
    post(4, 300, 400);
    post(5, 50, 60);
    post(1, 10, 10);
    post(6, 20, 30);
    post(2, 20, 30);
    post(3, 40, 40);
    post(7, 45, 50.6); // rounds to the nearest pixel
    post(4, 45, 51);
    EXPECT_EQ(XiObserver::join(observer->take(15)),
              "move 100,200 | down 1 | up 1 | move 300,400 | down 3 | up 3 | move 50,60 | "
              "move 10,10 | down 1 | move 20,30 | up 1 | move 40,40 | down 3 | move 45,51 | up 3");
    const XiObserver::Pointer p = observer->pointer();
    EXPECT_EQ(p.x, 45);
    EXPECT_EQ(p.y, 51);
    EXPECT_EQ(p.mask & (Button1Mask | Button2Mask | Button3Mask), 0U);
}

TEST_F(XTestSynthTest, KeysGoThroughTheTableAndLeaveThePointer) {
    post(5, 321, 123);
    observer->take(1);
    // A, Shift, F1, Return, Up arrow, left Command (Super).
    const std::pair<std::uint16_t, int> keys[] = {{0, 38},  {56, 50},   {122, 67},
                                                  {36, 36}, {126, 111}, {55, 133}};
    std::string expected;
    for (const auto& [vk, x] : keys) {
        key(vk, true);
        EXPECT_TRUE(synth->isKeyHeld(vk)) << vk;
        EXPECT_TRUE(observer->keyDown(x)) << vk;
        key(vk, false);
        EXPECT_FALSE(synth->isKeyHeld(vk)) << vk;
        expected += (expected.empty() ? "" : " | ") + std::string("key down ") + std::to_string(x) +
                    " | key up " + std::to_string(x);
    }
    EXPECT_EQ(XiObserver::join(observer->take(12)), expected);
    EXPECT_FALSE(observer->anyKeyDown());
    const XiObserver::Pointer p = observer->pointer();
    EXPECT_EQ(p.x, 321);
    EXPECT_EQ(p.y, 123);
}

TEST_F(XTestSynthTest, WhatCannotBeMadeGivesNone) {
    for (std::uint32_t type : {0U, 8U, 9U, 10U, 11U, 12U, 25U})
        EXPECT_FALSE(synth->createMouseEvent(type, {1, 1}, 0)) << type;
    EXPECT_FALSE(synth->createKeyboardEvent(63, true)); // Fn: no X key
    EXPECT_FALSE(synth->createKeyboardEvent(52, true)); // no such key
    EXPECT_FALSE(synth->isKeyHeld(63));
    const auto made = synth->createKeyboardEvent(0, true);
    ASSERT_TRUE(made);
    EXPECT_EQ(*made, (SynthEvent{SynthEvent::Kind::Keyboard, 0, {}, 0, 0, true}));

    // Nothing reaches the server for events that no create call would make.
    SynthEvent bogus;
    bogus.type = 12;
    synth->post(bogus);
    bogus.kind = SynthEvent::Kind::Keyboard;
    bogus.keyCode = 63;
    synth->post(bogus);
    post(5, 7, 8);
    EXPECT_EQ(XiObserver::join(observer->take(1)), "move 7,8");
}

TEST(XTestSynthNoDisplay, CreatesNothing) {
    XTestInputSynth synth(":65000");
    EXPECT_FALSE(synth.isOpen());
    EXPECT_FALSE(synth.createMouseEvent(1, {1, 1}, 0));
    EXPECT_FALSE(synth.createKeyboardEvent(0, true));
    EXPECT_FALSE(synth.isKeyHeld(0));
    synth.post(SynthEvent{});
}

} // namespace
