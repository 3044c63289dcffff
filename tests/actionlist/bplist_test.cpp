#include "recorder/actionlist/bplist.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using actionlist::bplist::Document;
using actionlist::bplist::Emitter;
using actionlist::bplist::encode;
using actionlist::bplist::EncodeOptions;
using actionlist::bplist::Object;
using actionlist::bplist::Type;
using Bytes = std::vector<std::uint8_t>;

std::optional<Document> parse(const Bytes& b, std::string* why = nullptr) {
    return Document::parse(b, why);
}

std::string whyNot(const Bytes& b) {
    std::string why;
    if (parse(b, &why)) {
        return "parsed";
    }
    return why;
}

void putBE(Bytes& b, std::size_t pos, std::uint64_t v, unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
        b[pos + i] = static_cast<std::uint8_t>(v >> (8 * (n - 1 - i)));
    }
}

std::uint64_t getBE(const Bytes& b, std::size_t pos, unsigned n) {
    std::uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) {
        v = (v << 8) | b[pos + i];
    }
    return v;
}

// Trailer fields, counted from the start of the trailer.
constexpr std::size_t kOffsetSize = 6, kRefSize = 7, kCount = 8, kTop = 16, kTable = 24;

TEST(Bplist, ScalarsReadBackAsWritten) {
    const double nanWithPayload = std::bit_cast<double>(std::uint64_t{0x7FF8000000012345});
    const std::vector<Object> objects = {
        Object::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}),
        Object::integer(200),
        Object::integer(60000),
        Object::integer(4000000000),
        Object::integer(-1),
        Object::integer(-1, 16), // 16 bytes: only the low 64 bits count, read as unsigned
        Object::integer(5, 16),
        Object::real(-0.0),
        Object::real(nanWithPayload),
        Object::real32(1.5f),
        Object::boolean(true),
        Object::uid(0xFFFFFFFFu),
        Object::ascii(std::string("a\0b", 3)),
        Object::string("h\xC3\xA9llo \xF0\x9F\x98\x80"),
        Object::utf16(u"\xD800x"), // lone surrogate
        Object::utf16(std::u16string(1, u'\0')),
        Object::data("\x01\x02"),
        Object::date(12.5),
        Object::ascii(std::string(40, 'z')), // count in a following integer
    };
    const Bytes b = encode(objects, 0);
    const auto d = parse(b);
    ASSERT_TRUE(d);
    auto at = [&](int i) { return d->element(0, static_cast<std::uint64_t>(i)); };
    EXPECT_EQ(d->integer(at(0)).value, 200);
    EXPECT_EQ(d->integer(at(1)).value, 60000);
    EXPECT_EQ(d->integer(at(2)).value, 4000000000);
    EXPECT_EQ(d->integer(at(3)), (actionlist::bplist::Integer{-1, false}));
    EXPECT_EQ(d->integer(at(4)), (actionlist::bplist::Integer{-1, true}));
    EXPECT_EQ(d->integer(at(5)), (actionlist::bplist::Integer{5, false}));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(d->real(at(6))), std::bit_cast<std::uint64_t>(-0.0));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(d->real(at(7))), 0x7FF8000000012345u);
    EXPECT_EQ(d->real(at(8)), 1.5);
    EXPECT_EQ(d->type(at(9)), Type::Bool);
    EXPECT_TRUE(d->boolean(at(9)));
    EXPECT_EQ(d->uid(at(10)), 0xFFFFFFFFu);
    EXPECT_EQ(d->string(at(11)), std::string("a\0b", 3));
    EXPECT_EQ(d->type(at(12)), Type::Utf16);
    EXPECT_EQ(d->string(at(12)), "h\xC3\xA9llo \xF0\x9F\x98\x80");
    EXPECT_EQ(d->string(at(13)), "\xED\xA0\x80x");
    EXPECT_EQ(d->string(at(14)), std::string(1, '\0'));
    EXPECT_EQ(d->data(at(15)).size(), 2u);
    EXPECT_EQ(d->type(at(16)), Type::Date);
    EXPECT_EQ(d->real(at(16)), 12.5);
    EXPECT_EQ(d->string(at(17)), std::string(40, 'z'));
    // Out of range for the accessors is harmless.
    EXPECT_EQ(d->type(at(99)), Type::Invalid);
}

TEST(Bplist, WriterSizesFollowFoundation) {
    // Integers: smallest of 1, 2, 4 bytes; 8 for larger and for negatives. Reals: 8 bytes.
    const std::vector<std::pair<std::int64_t, std::uint8_t>> ints = {
        {0, 0x10},     {255, 0x10},        {256, 0x11},        {65535, 0x11},
        {65536, 0x12}, {4294967295, 0x12}, {4294967296, 0x13}, {-1, 0x13}};
    for (const auto& [v, marker] : ints) {
        const Bytes b = encode({Object::integer(v)}, 0);
        EXPECT_EQ(b[8], marker) << v;
    }
    EXPECT_EQ(encode({Object::real(100.0)}, 0)[8], 0x23);
    // References and offsets: the smallest of 1, 2, 4, 8 bytes that holds the object count and
    // the offset table's position.
    struct Sizes {
        std::size_t count;
        unsigned refSize, offsetSize;
    };
    for (const Sizes& c : std::vector<Sizes>{{2, 1, 1}, {255, 1, 2}, {256, 2, 2}, {70000, 4, 4}}) {
        std::vector<Object> objects(c.count, Object::boolean(false));
        objects[0] = Object::array({1});
        const Bytes b = encode(objects, 0);
        EXPECT_EQ(b[b.size() - 32 + kRefSize], c.refSize) << c.count;
        EXPECT_EQ(b[b.size() - 32 + kOffsetSize], c.offsetSize) << c.count;
        EXPECT_TRUE(parse(b)) << c.count;
    }
}

TEST(Bplist, TrailerChecks) {
    const Bytes good = encode({Object::array({1, 1}), Object::integer(7)}, 0);
    ASSERT_TRUE(parse(good));
    const std::size_t t = good.size() - 32;
    const std::uint64_t table = getBE(good, t + kTable, 8);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> mutate;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"41 bytes minimum", [](Bytes& b) { b.resize(40); }, "too short"},
        {"magic", [](Bytes& b) { b[7] = '1'; }, "not a binary property list"},
        {"object count 0", [&](Bytes& b) { putBE(b, t + kCount, 0, 8); }, "no objects"},
        {"object count 2^64-1", [&](Bytes& b) { putBE(b, t + kCount, ~std::uint64_t{0}, 8); },
         "offset table does not end at the trailer"},
        {"count x size overflows",
         [&](Bytes& b) {
             putBE(b, t + kCount, std::uint64_t{1} << 63, 8);
             b[t + kOffsetSize] = 2;
         },
         "offset table size overflows"},
        {"count 2^62 x 4",
         [&](Bytes& b) {
             putBE(b, t + kCount, std::uint64_t{1} << 62, 8);
             b[t + kOffsetSize] = 4;
         },
         "offset table size overflows"},
        {"top out of range", [&](Bytes& b) { putBE(b, t + kTop, 2, 8); },
         "top object out of range"},
        {"table in the header", [&](Bytes& b) { putBE(b, t + kTable, 8, 8); },
         "offset table out of range"},
        {"table at the trailer", [&](Bytes& b) { putBE(b, t + kTable, t, 8); },
         "offset table out of range"},
        {"table past the end", [&](Bytes& b) { putBE(b, t + kTable, b.size() + 10, 8); },
         "offset table out of range"},
        {"table offset huge", [&](Bytes& b) { putBE(b, t + kTable, ~std::uint64_t{0}, 8); },
         "offset table out of range"},
        {"table offset too small", [&](Bytes& b) { putBE(b, t + kTable, table - 1, 8); },
         "offset table does not end at the trailer"},
        {"offset size 0", [&](Bytes& b) { b[t + kOffsetSize] = 0; }, "bad trailer sizes"},
        {"offset size 255", [&](Bytes& b) { b[t + kOffsetSize] = 255; }, "bad trailer sizes"},
        {"ref size 0", [&](Bytes& b) { b[t + kRefSize] = 0; }, "bad trailer sizes"},
        {"ref size 255", [&](Bytes& b) { b[t + kRefSize] = 255; }, "bad trailer sizes"},
        {"byte between table and trailer",
         [&](Bytes& b) { b.insert(b.begin() + static_cast<long>(t), 0); },
         "offset table does not end at the trailer"},
        {"offset into the header", [&](Bytes& b) { b[table + 1] = 3; },
         "object offset out of range"},
        {"offset into the table",
         [&](Bytes& b) { b[table + 1] = static_cast<std::uint8_t>(table); },
         "object offset out of range"},
        {"offset into the trailer",
         [&](Bytes& b) { b[table + 1] = static_cast<std::uint8_t>(t + 4); },
         "object offset out of range"},
    };
    for (const Case& c : cases) {
        Bytes b = good;
        c.mutate(b);
        EXPECT_EQ(whyNot(b), c.why) << c.name;
    }
    // Bytes after the trailer move it: whatever is read there, the file is refused.
    Bytes trailing = good;
    trailing.push_back(0);
    EXPECT_FALSE(parse(trailing));
}

TEST(Bplist, ReferenceSizeMustHoldTheCount) {
    std::vector<Object> objects(256, Object::boolean(true));
    objects[0] = Object::array({255});
    EXPECT_EQ(whyNot(encode(objects, 0, EncodeOptions{1, 0})),
              "reference size too small for the object count");
    objects.pop_back();
    objects[0] = Object::array({254});
    EXPECT_EQ(whyNot(encode(objects, 0, EncodeOptions{1, 0})), "parsed");
}

TEST(Bplist, ObjectChecks) {
    auto inArray = [](Object o) { return encode({Object::array({1}), std::move(o)}, 0); };
    auto raw = [&](std::string bytes) { return inArray(Object::raw(std::move(bytes))); };
    const std::string count8 = std::string("\x13", 1);
    struct Case {
        const char* name;
        Bytes file;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"ref out of range", encode({Object::array({1, 5}), Object::boolean(true)}, 0),
         "reference out of range"},
        {"array count 2^62", raw("\xAF" + count8 + std::string("\x40\0\0\0\0\0\0\0", 8)),
         "malformed object"},
        {"array count 2^63", raw("\xAF" + count8 + std::string("\x80\0\0\0\0\0\0\0", 8)),
         "malformed object"},
        {"UTF-16 count 2^63 (twice overflows)",
         raw("\x6F" + count8 + std::string("\x80\0\0\0\0\0\0\x01", 8)), "malformed object"},
        {"dict count 2^62", raw("\xDF" + count8 + std::string("\x40\0\0\0\0\0\0\0", 8)),
         "malformed object"},
        {"data longer than the file", raw(std::string("\x4F\x11\xFF\xFF", 4)), "malformed object"},
        {"string running into the table",
         raw("\x5A"
             "abc"),
         "malformed object"},
        {"count that is not an integer", raw(std::string("\x5F\x23", 2) + std::string(8, 0)),
         "malformed object"},
        {"16-byte count", raw(std::string("\x5F\x14", 2) + std::string(16, 0)), "malformed object"},
        {"null marker", raw(std::string(1, '\0')), "malformed object"},
        {"fill byte", raw("\x0F"), "malformed object"},
        {"32-byte integer", raw("\x15" + std::string(32, 0)), "malformed object"},
        {"2-byte real", raw("\x21" + std::string(2, 0)), "malformed object"},
        {"16-byte real", raw("\x24" + std::string(16, 0)), "malformed object"},
        {"4-byte date", raw("\x32" + std::string(4, 0)), "malformed object"},
        {"set", raw("\xC0"), "malformed object"},
        {"unknown 0x70", raw("\x70"), "malformed object"},
        {"unknown 0xE0", raw("\xE0"), "malformed object"},
        {"unknown 0xF0", raw("\xF0"), "malformed object"},
        {"UID above 2^32-1", inArray(Object::uid(std::uint64_t{1} << 32)), "bad object content"},
        {"ASCII byte 0x80", inArray(Object::ascii("ab\x80")), "bad object content"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(whyNot(c.file), c.why) << c.name;
    }
    // Unreferenced objects are not looked at.
    EXPECT_TRUE(parse(encode({Object::integer(1), Object::raw("\xF0")}, 0)));
}

TEST(Bplist, CyclesAreRefusedAndSharingIsParsedOnce) {
    EXPECT_EQ(whyNot(encode({Object::array({0})}, 0)), "cycle");
    EXPECT_EQ(whyNot(encode({Object::dict({1}, {0}), Object::ascii("k")}, 0)), "cycle");
    EXPECT_EQ(whyNot(encode({Object::array({1}), Object::array({2}), Object::array({0})}, 0)),
              "cycle");
    // A key may close the cycle as well as a value.
    EXPECT_EQ(whyNot(encode({Object::dict({0}, {0})}, 0)), "cycle");

    // 30 levels of [next, next]: 2^30 paths through 31 objects.
    std::vector<Object> objects;
    for (std::uint64_t i = 0; i < 30; ++i) {
        objects.push_back(Object::array({i + 1, i + 1}));
    }
    objects.push_back(Object::integer(1));
    const Bytes b = encode(objects, 0);
    EXPECT_LT(b.size(), 250u);
    EXPECT_TRUE(parse(b));
}

// Arrays nested `depth` deep, each holding the next, the innermost an integer.
Bytes nested(std::size_t depth) {
    Emitter e(depth + 1);
    for (std::uint64_t i = 0; i < depth; ++i) {
        const std::uint64_t next[] = {i + 1};
        e.array(next);
    }
    e.integer(1);
    return e.finish(0);
}

TEST(Bplist, NestingIsLimitedWithoutRecursion) {
    EXPECT_TRUE(parse(nested(512)));
    for (std::size_t depth : {513, 600, 100000, 1000000}) {
        EXPECT_EQ(whyNot(nested(depth)), "nested too deeply") << depth;
    }
}

TEST(Bplist, DictionaryLookup) {
    // Keys of any type; lookup matches strings only, the first equal key wins.
    const Bytes b =
        encode({Object::dict({1, 2, 3, 5}, {4, 4, 5, 1}), Object::integer(3), Object::ascii("k"),
                Object::utf16(u"k"), Object::boolean(true), Object::ascii("v")},
               0);
    const auto d = parse(b);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->find(0, "k"), std::optional<std::uint64_t>(4));
    EXPECT_EQ(d->find(0, "v"), std::optional<std::uint64_t>(1));
    EXPECT_EQ(d->find(0, "3"), std::nullopt);
    EXPECT_EQ(d->find(1, "k"), std::nullopt); // not a dictionary
}

} // namespace
