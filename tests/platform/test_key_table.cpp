#include "platform/x11/key_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace platform::x11;

// Every row of the shared table of facts, both directions.
TEST(KeyTable, MatchesKeycodesTsvBothWays) {
    std::ifstream in(PF_SHARED_DIR "/keycodes.tsv");
    if (!in)
        GTEST_SKIP() << "no " PF_SHARED_DIR "/keycodes.tsv";
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("vk\t", 0) == 0)
            continue;
        std::istringstream fields(line);
        std::string vk, hex, name, evdev, x11;
        std::getline(fields, vk, '\t');
        std::getline(fields, hex, '\t');
        std::getline(fields, name, '\t');
        std::getline(fields, evdev, '\t');
        std::getline(fields, x11, '\t');
        const int v = std::stoi(vk);
        const int x = std::stoi(x11);
        EXPECT_EQ(xKeycodeForVirtualKey(static_cast<std::uint16_t>(v)), x) << name;
        if (x >= 0) {
            EXPECT_EQ(virtualKeyForXKeycode(x), v) << name;
        }
        ++rows;
    }
    EXPECT_EQ(rows, 120);
}

TEST(KeyTable, UnknownCodesHaveNoPartner) {
    EXPECT_EQ(xKeycodeForVirtualKey(63), -1);  // Fn has no X key
    EXPECT_EQ(xKeycodeForVirtualKey(52), -1);  // a gap in the virtual codes
    EXPECT_EQ(xKeycodeForVirtualKey(127), -1); // last slot of the table, unused
    EXPECT_EQ(xKeycodeForVirtualKey(128), -1);
    EXPECT_EQ(xKeycodeForVirtualKey(65535), -1);
    for (int x : {-1, 0, 8, 127, 255, 256, 100000})
        EXPECT_EQ(virtualKeyForXKeycode(x), -1) << x;
    for (int v = 0; v < 128; ++v)
        EXPECT_EQ(isModifierVirtualKey(static_cast<std::uint16_t>(v)), v >= 54 && v <= 63) << v;
}

} // namespace
