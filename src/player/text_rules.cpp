#include "player/text_rules.h"

#include <charconv>

#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace player {

namespace {

struct Digits {
    bool negative = false;
    std::string_view digits;
};

// Sign and digits, or none when the text is not exactly that.
std::optional<Digits> splitInteger(std::string_view text) {
    Digits d;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        d.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    d.digits = text;
    return d;
}

// The magnitude, or none above `limit`.
std::optional<std::uint64_t> magnitude(std::string_view digits, std::uint64_t limit) {
    std::uint64_t v = 0;
    for (const char c : digits) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (v > (limit - digit) / 10)
            return std::nullopt;
        v = v * 10 + digit;
    }
    return v;
}

bool startsWithSpace(std::string_view text) {
    switch (text.front()) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
        return true;
    default:
        return false;
    }
}

locale_t cLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

// Out-of-range magnitudes are taken as strtod gives them: an overflow reads as infinity with
// its sign, an underflow as the nearest subnormal or zero. A typed 1e999 is thus infinite
// rather than no number; callers that cannot use infinity check for it.
template <typename T, typename Conv>
std::optional<T> parseFloating(std::string_view text, Conv conv) {
    if (text.empty() || startsWithSpace(text))
        return std::nullopt;
    const std::string s(text); // strtod wants a terminated string; an inner NUL ends it early
    char* end = nullptr;
    const T v = conv(s.c_str(), &end, cLocale());
    if (end == s.c_str() || end != s.c_str() + s.size())
        return std::nullopt;
    return v;
}

template <typename T> std::string shortest(T v) {
    // Plain decimals up to a length a cell shows at a glance; exponent form beyond.
    char buf[64];
    auto res = std::to_chars(buf, buf + 32, v, std::chars_format::fixed);
    if (res.ec != std::errc())
        res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

} // namespace

std::optional<std::int64_t> parseInteger(std::string_view text) {
    const auto d = splitInteger(text);
    if (!d)
        return std::nullopt;
    constexpr auto maxPositive =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    const auto m = magnitude(d->digits, d->negative ? maxPositive + 1 : maxPositive);
    if (!m)
        return std::nullopt;
    if (!d->negative)
        return static_cast<std::int64_t>(*m);
    if (*m == maxPositive + 1)
        return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(*m);
}

std::optional<std::uint16_t> parseUInt16(std::string_view text) {
    const auto d = splitInteger(text);
    if (!d)
        return std::nullopt;
    const auto m = magnitude(d->digits, std::numeric_limits<std::uint16_t>::max());
    if (!m || (d->negative && *m != 0))
        return std::nullopt;
    return static_cast<std::uint16_t>(*m);
}

std::optional<double> parseDouble(std::string_view text) {
    return parseFloating<double>(text, strtod_l);
}

std::optional<float> parseFloat(std::string_view text) {
    return parseFloating<float>(text, strtof_l);
}

std::string formatFixed2(double v) {
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    return std::string(buf, res.ptr);
}

std::string formatShortest(double v) {
    return shortest(v);
}

std::string formatShortest(float v) {
    return shortest(v);
}

} // namespace player
