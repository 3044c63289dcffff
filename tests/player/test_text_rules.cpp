#include "player/text_rules.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <locale.h>
#include <optional>
#include <string>
#include <system_error>

namespace {

using namespace std::string_literals;

TEST(TextRules, IntegerTakesASignAndAsciiDigitsInRange) {
    struct Case {
        std::string text;
        std::optional<std::int64_t> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"007", 7},
        {"+12", 12},
        {"-3", -3},
        {"-0", 0},
        {"0000000000000000000000000001", 1},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"", {}},
        {"+", {}},
        {"-", {}},
        {"+-1", {}},
        {"--1", {}},
        {" 1", {}},
        {"1 ", {}},
        {"1 2", {}},
        {"1.5", {}},
        {"1e3", {}},
        {"1,000", {}},
        {"\xd9\xa3", {}},      // ARABIC-INDIC DIGIT THREE
        {"1\xef\xbc\x91", {}}, // FULLWIDTH DIGIT ONE
        {"0x10", {}},
        {"1\0"s, {}},
        {"9223372036854775808", {}},
        {"-9223372036854775809", {}},
        {"99999999999999999999999", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(player::parseInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextRules, SixteenBitAllowsMinusOnlyBeforeZeros) {
    struct Case {
        std::string text;
        std::optional<std::uint16_t> value;
    };
    const Case cases[] = {
        {"65535", 65535}, {"00065535", 65535}, {"65536", {}}, {"-0", 0},
        {"-00", 0},       {"+0", 0},           {"-1", {}},    {"-0001", {}},
        {"+7", 7},        {"+", {}},           {"-", {}},     {"", {}},
        {" 7", {}},       {"7 ", {}},          {"7.0", {}},   {"99999999999999999999", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(player::parseUInt16(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextRules, FloatingPointIsStrtodOverTheWholeText) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"1.5", 1.5},
        {".5", 0.5},
        {"5.", 5},
        {"1e3", 1000},
        {"0x10", 16},
        {"0x1p3", 8},
        {"-2.25", -2.25},
        {"+3", 3},
        {"1E-2", 0.01},
        {"inf", inf},
        {"-Infinity", -inf},
        {"1e999", inf},
        {"-1e999", -inf},
        {"1e-400", 0},
        {" 1.5", {}},
        {"1.5 ", {}},
        {"\t1", {}},
        {"\n1", {}},
        {"\v1", {}},
        {"\f1", {}},
        {"\r1", {}},
        {"1\n", {}},
        {"1,5", {}},
        {"", {}},
        {"1e", {}},
        {"e5", {}},
        {".", {}},
        {"-", {}},
        {"abc", {}},
        {"1.5x", {}},
        {"1\0"s, {}},
        {"\xc2\xa0"
         "1",
         {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(player::parseDouble(c.text), c.value) << '"' << c.text << '"';
    const auto nan = player::parseDouble("nan");
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
}

TEST(TextRules, ThirtyTwoBitReadsWithStrtof) {
    struct Case {
        std::string text;
        std::optional<float> value;
    };
    const Case cases[] = {
        {"0.1", 0.1f},
        {"100.1", 100.1f},
        {"16777217", 16777216.0f},
        {"3.5e38", std::numeric_limits<float>::infinity()},
        {"1,5", {}},
        {" 1", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(player::parseFloat(c.text), c.value) << '"' << c.text << '"';
    EXPECT_NE(static_cast<double>(*player::parseFloat("100.1")), 100.1);
}

TEST(TextRules, ShortestTextReadsBackAsTheSameNumber) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        const char* text;
    } doubles[] = {
        {512.3456, "512.3456"},
        {0.1, "0.1"},
        {12.5, "12.5"},
        {-20, "-20"},
        {0, "0"},
        {-0.0, "-0"},
        {1e-300, "1e-300"},
        {1e300, "1e+300"},
        {0.0123456789, "0.0123456789"},
        {inf, "inf"},
        {-inf, "-inf"},
        {static_cast<double>(100.1f), "100.0999984741211"},
    };
    for (const auto& c : doubles) {
        EXPECT_EQ(player::formatShortest(c.value), c.text);
        const auto back = player::parseDouble(player::formatShortest(c.value));
        ASSERT_TRUE(back.has_value()) << c.text;
        EXPECT_EQ(std::signbit(*back), std::signbit(c.value)) << c.text;
        EXPECT_EQ(*back, c.value) << c.text;
    }
    EXPECT_EQ(player::formatShortest(100.1f), "100.1");
    EXPECT_EQ(player::parseFloat(player::formatShortest(100.1f)), 100.1f);
    EXPECT_EQ(player::formatShortest(16777216.0f), "16777216");
    EXPECT_TRUE(std::isnan(*player::parseDouble(player::formatShortest(std::nan("")))));
}

// Puts the process back in the "C" locale and removes a locale built for the test, however the
// test ends (a skip or a failed assertion returns early).
class UserLocale {
public:
    UserLocale() = default;
    UserLocale(const UserLocale&) = delete;
    UserLocale& operator=(const UserLocale&) = delete;
    ~UserLocale() {
        std::setlocale(LC_ALL, "C");
        if (locpathSet_) {
            if (oldLocpath_)
                setenv("LOCPATH", oldLocpath_->c_str(), 1);
            else
                unsetenv("LOCPATH");
        }
        if (!built_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(built_, ignored);
        }
    }

    // An installed decimal-comma locale, else one built from the system's locale sources into
    // a private folder.
    bool setDecimalComma() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
            if (std::setlocale(LC_ALL, name))
                return true;
        }
        char dir[] = "/tmp/pf-locale-XXXXXX";
        if (!mkdtemp(dir))
            return false;
        built_ = dir;
        const std::string cmd =
            "localedef -i de_DE -f UTF-8 " + built_ + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0)
            return false;
        if (const char* old = std::getenv("LOCPATH"))
            oldLocpath_ = old;
        locpathSet_ = true;
        setenv("LOCPATH", dir, 1);
        return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }

private:
    std::string built_;
    bool locpathSet_ = false;
    std::optional<std::string> oldLocpath_;
};

TEST(TextRules, APointIsTheSeparatorWhateverTheUserLocale) {
    UserLocale locale;
    if (!locale.setDecimalComma())
        GTEST_SKIP() << "no locale with a decimal comma installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(std::strtod("1,5", nullptr), 1.5); // the locale really is in force
    EXPECT_EQ(player::parseDouble("1.5"), 1.5);
    EXPECT_EQ(player::parseDouble("1,5"), std::nullopt);
    EXPECT_EQ(player::parseFloat("2.5"), 2.5f);
}

} // namespace
