#include "player/click_model.h"
#include "player/keyboard_map.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

namespace {

TEST(KeyboardMap, NamesCodesAndGivesUnknowForTheRest) {
    const auto& map = player::KeyboardMap::shared();
    EXPECT_EQ(&map, &player::KeyboardMap::shared());
    ASSERT_EQ(map.keyArray().size(), 64u);
    struct Case {
        std::uint16_t code;
        const char* name;
    };
    const Case cases[] = {
        {0, "A"},
        {1, "S"},
        {35, "P"},
        {63, "Function"},
        {10, "Unknow"},
        {52, "Unknow"},
        {30, "]"},
        {33, "["},
        {44, "/"},
        {42, "\\"},
        {50, "`"},
        {39, "'"},
        {54, "Right CMD"},
        {55, "Command"},
        {58, "Option"},
        {61, "Right Option"},
        {64, "Unknow"},
        {96, "F5"},
        {99, "F3"},
        {111, "F12"},
        {117, "ForwardDelete"},
        {122, "F1"},
        {123, "LeftArrow"},
        {124, "RightArrow"},
        {125, "DownArrow"},
        {126, "UpArrow"},
        {127, "Unknow"},
        {65535, "Unknow"},
        // keypad, Home, End, Page Up, Page Down, Help, F13 to F15
        {65, "Unknow"},
        {82, "Unknow"},
        {92, "Unknow"},
        {115, "Unknow"},
        {119, "Unknow"},
        {116, "Unknow"},
        {121, "Unknow"},
        {114, "Unknow"},
        {105, "Unknow"},
        {107, "Unknow"},
        {113, "Unknow"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(map.keyName(c.code), c.name) << c.code;
    for (std::uint16_t k = 0; k < 64; ++k)
        EXPECT_EQ(map.keyName(k), map.keyArray()[k]);
}

TEST(ClickModel, CasesCompareAndHashByCase) {
    using player::ClickButton;
    using player::ClickType;
    const std::unordered_set<ClickType> types{ClickType::singleClick, ClickType::doubleClick,
                                              ClickType::singleClick};
    const std::unordered_set<ClickButton> buttons{ClickButton::rightClick, ClickButton::rightClick};
    EXPECT_EQ(types.size(), 2u);
    EXPECT_EQ(buttons.size(), 1u);
    EXPECT_EQ(std::hash<ClickButton>{}(ClickButton::rightClick),
              std::hash<ClickButton>{}(ClickButton::rightClick));

    player::Pointerforge holder;
    EXPECT_FALSE(holder.currentAction().has_value());
    player::ClickModel m;
    m.clickInterval = 0.5;
    m.mouseAction = {ClickButton::rightClick, ClickType::doubleClick};
    m.cursorPosition = {10, 20};
    m.clickRepeat = player::click_repeat::Duration{5};
    holder.setCurrentAction(m);
    ASSERT_TRUE(holder.currentAction().has_value());
    EXPECT_EQ(std::get<player::click_repeat::Duration>(holder.currentAction()->clickRepeat).mins,
              5);
}

} // namespace
