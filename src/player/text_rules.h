#pragma once

// How typed text becomes a number. Each rule takes the text whole: a text that is not entirely
// a number gives none, and each caller decides what none counts as.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace player {

// Signed 64-bit decimal: an optional single sign and one or more ASCII digits, nothing else.
// Leading zeros are fine; the full range, its most negative value included.
std::optional<std::int64_t> parseInteger(std::string_view text);

// 0..65535 in the same form. A minus sign only before digits that are all zeros (giving 0).
std::optional<std::uint16_t> parseUInt16(std::string_view text);

// What strtod / strtof read in the "C" locale, whatever locale the user runs (a point is always
// the decimal separator), provided the text starts with no white space and is used up whole.
std::optional<double> parseDouble(std::string_view text);
std::optional<float> parseFloat(std::string_view text);

// "%.2f" whatever the process locale: the decimal separator is always a point.
std::string formatFixed2(double v);

// The shortest text that parseDouble (parseFloat for a float) reads back as exactly `v`: plain
// decimals where those stay short, an exponent otherwise; "inf", "-inf" or "nan" for those.
std::string formatShortest(double v);
std::string formatShortest(float v);

} // namespace player
