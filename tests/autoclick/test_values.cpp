#include "autoclick/mouse_action.h"
#include "autoclick/pick_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

namespace {

using namespace autoclick;

TEST(PickPoint, AnswersAsALeftClickActionWhateverItsFields) {
    const auto action = makeAction(PickPoint{12.5, -3, 6, 0.25});
    EXPECT_FALSE(action->isKeyboard());
    EXPECT_EQ(action->keyCode(), 0);
    EXPECT_TRUE(action->isKeyDown());
    EXPECT_EQ(action->eventButton(), 0u);
    EXPECT_EQ(action->eventType(), 6u);
    EXPECT_EQ(action->point(), (platform::Point{12.5, -3})); // unconverted
    EXPECT_EQ(action->delay(), 0.25);
    EXPECT_EQ(PickPoint{}.eventType, 1u);
    EXPECT_EQ(PickPoint{}.delay, 0);
}

TEST(MouseLocation, PickComparesAsFloatsAndNaNEqualsNothing) {
    EXPECT_EQ(MouseLocation::pick(1, 2), MouseLocation::pick(1, 2));
    EXPECT_NE(MouseLocation::pick(1, 2), MouseLocation::pick(1, 3));
    EXPECT_NE(MouseLocation::pick(1, 2), MouseLocation::current());
    EXPECT_NE(MouseLocation::current(), MouseLocation::pick(0, 0));
    EXPECT_EQ(MouseLocation::current(), MouseLocation::current());
    // 32-bit: values that differ only beyond float precision are the same point.
    EXPECT_EQ(MouseLocation::pick(static_cast<float>(0.1), 0),
              MouseLocation::pick(static_cast<float>(0.1 + 1e-12), 0));
    const auto nan = MouseLocation::pick(std::nanf(""), 2);
    EXPECT_FALSE(nan == nan);
    EXPECT_FALSE(MouseLocation::pick(1, std::nanf("")) == MouseLocation::pick(1, std::nanf("")));
}

TEST(MouseButton, CaseIndexIsTheButtonNumberAndHashesByCase) {
    EXPECT_EQ(caseIndex(MouseButton::left), 0);
    EXPECT_EQ(caseIndex(MouseButton::right), 1);
    std::unordered_set<MouseButton> buttons{MouseButton::right, MouseButton::right};
    std::unordered_set<MouseClick> clicks{MouseClick::single, MouseClick::doubleClick};
    EXPECT_EQ(buttons.size(), 1u);
    EXPECT_EQ(clicks.size(), 2u);
    const MouseAction a;
    EXPECT_EQ(a.button, MouseButton::left);
    EXPECT_EQ(a.click, MouseClick::single);
    EXPECT_TRUE(a.location.isCurrent());
}

} // namespace
