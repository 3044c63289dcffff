#include "archive_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <set>
#include <sstream>

namespace {

using namespace actionlist;
using namespace actionlist::testing;

constexpr double kInf = std::numeric_limits<double>::infinity();

double bits(std::uint64_t v) {
    return std::bit_cast<double>(v);
}

std::string describe(const Row& r) {
    std::ostringstream s;
    s << r.actionType << ' ' << r.key << ' ' << std::hex << std::bit_cast<std::uint64_t>(r.x) << ' '
      << std::bit_cast<std::uint64_t>(r.y) << ' ' << std::bit_cast<std::uint64_t>(r.delay);
    return s.str();
}

std::vector<std::string> describe(const std::vector<Row>& rows) {
    std::vector<std::string> out;
    for (const Row& r : rows) {
        out.push_back(describe(r));
    }
    return out;
}

TEST(ActionList, RoundTripIsBitForBit) {
    std::vector<Row> rows = {
        {0, 0, 0.0, 0.0, 0.0},
        {1, 0, -0.0, 0.0, -0.0},
        {10, 65535, 5e-324, 2.2250738585072009e-308, 1e308},
        {4294967295u, 12, kInf, -kInf, std::numeric_limits<double>::quiet_NaN()},
        {11, 56, bits(0x7FF4000000000ABC), bits(0xFFF8000000000001), bits(0x7FF0000000000001)},
        {100000, 1, 0.1, 1.0 / 3, 123.456}, // 100000 is also the archive's version number
        {12, 255, 100.0, 100.0, 100.0},
        {3, 256, -1e-300, 1.7976931348623157e308, 4.9e-324},
    };
    EXPECT_TRUE(describe(decodeActionList(encodeActionList({})).rows).empty());
    std::mt19937_64 random(7);
    for (int i = 0; i < 3000; ++i) {
        rows.push_back({static_cast<std::uint32_t>(random()), static_cast<std::uint16_t>(random()),
                        bits(random()), bits(random()), bits(random())});
    }
    for (std::size_t n : {std::size_t{1}, std::size_t{8}, rows.size()}) {
        const std::vector<Row> part(rows.begin(), rows.begin() + static_cast<long>(n));
        const ReadResult back = decodeActionList(encodeActionList(part));
        EXPECT_FALSE(back.alert) << *back.alert << " " << back.detail;
        EXPECT_EQ(describe(back.rows), describe(part)) << n;
    }
}

// --- The writer's layout -----------------------------------------------------------------------

// A property list read with nothing but the trailer and the markers, independently of the reader.
struct RawPlist {
    explicit RawPlist(const Bytes& bytes) : b(bytes) {
        const std::size_t t = b.size() - 32;
        offsetSize = b[t + 6];
        refSize = b[t + 7];
        count = be(t + 8, 8);
        top = be(t + 16, 8);
        table = be(t + 24, 8);
    }
    std::uint64_t be(std::size_t pos, unsigned n) const {
        std::uint64_t v = 0;
        for (unsigned i = 0; i < n; ++i) {
            v = (v << 8) | b[pos + i];
        }
        return v;
    }
    std::size_t offset(std::uint64_t i) const {
        return be(static_cast<std::size_t>(table + i * offsetSize), offsetSize);
    }
    std::uint8_t marker(std::uint64_t i) const { return b[offset(i)]; }
    // Length field and position of what follows it.
    std::pair<std::uint64_t, std::size_t> length(std::uint64_t i) const {
        const std::size_t o = offset(i);
        if ((b[o] & 0x0F) != 0x0F) {
            return {b[o] & 0x0Fu, o + 1};
        }
        const unsigned n = 1u << (b[o + 1] & 0x0F);
        return {be(o + 2, n), o + 2 + n};
    }
    std::vector<std::uint64_t> refs(std::uint64_t i) const {
        const unsigned type = marker(i) >> 4;
        if (type != 0xA && type != 0xD) {
            return {};
        }
        auto [n, pos] = length(i);
        if (type == 0xD) {
            n *= 2;
        }
        std::vector<std::uint64_t> out;
        for (std::uint64_t k = 0; k < n; ++k) {
            out.push_back(be(pos + k * refSize, refSize));
        }
        return out;
    }
    std::string bytesOf(std::uint64_t i) const {
        const std::size_t o = offset(i);
        std::size_t end = table;
        for (std::uint64_t k = 0; k < count; ++k) {
            if (offset(k) > o && offset(k) < end) {
                end = offset(k);
            }
        }
        return std::string(b.begin() + static_cast<long>(o), b.begin() + static_cast<long>(end));
    }

    const Bytes& b;
    unsigned offsetSize, refSize;
    std::uint64_t count, top, table;
};

unsigned smallestOf1248(std::uint64_t v) {
    return v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFFFF ? 4 : 8;
}

// What Foundation's writer does, checked on its own files below: objects are numbered depth
// first from the top (a dictionary's keys, then its values; an object seen before is not
// numbered again), equal strings, integers and UIDs are one object, integers take the smallest of
// 1, 2, 4 bytes, reals 8, and the trailer's sizes are the smallest of 1, 2, 4, 8 bytes. Foundation
// also writes copies of UID objects that nothing refers to; our writer leaves them out.
void expectFoundationLayout(const Bytes& bytes, const std::string& name, bool orphanUids) {
    SCOPED_TRACE(name);
    const RawPlist p(bytes);
    EXPECT_EQ(p.offsetSize, smallestOf1248(p.table));
    EXPECT_EQ(p.refSize, smallestOf1248(p.count));
    EXPECT_EQ(p.top, 0u);
    std::vector<std::uint64_t> order;
    std::vector<bool> seen(p.count);
    std::vector<std::uint64_t> stack = {p.top};
    while (!stack.empty()) {
        const std::uint64_t i = stack.back();
        stack.pop_back();
        if (seen[i]) {
            continue;
        }
        seen[i] = true;
        order.push_back(i);
        const auto refs = p.refs(i);
        stack.insert(stack.end(), refs.rbegin(), refs.rend());
    }
    std::vector<std::uint64_t> numbered;
    std::set<std::string> scalars;
    for (std::uint64_t i = 0; i < p.count; ++i) {
        const std::uint8_t m = p.marker(i);
        const unsigned type = m >> 4;
        if (!seen[i]) {
            EXPECT_TRUE(orphanUids && type == 0x8 && scalars.count(p.bytesOf(i)) == 1)
                << "unreferenced object " << i;
            continue;
        }
        numbered.push_back(i);
        if (type == 0x5 || type == 0x6 || type == 0x1 || type == 0x8) {
            EXPECT_TRUE(scalars.insert(p.bytesOf(i)).second) << "duplicate object " << i;
        }
        if (type == 0x1) {
            const auto [lo, pos] = p.length(i);
            const std::uint64_t v = p.be(pos, 1u << lo);
            EXPECT_EQ(1u << lo, smallestOf1248(v)) << i;
        }
        if (type == 0x2) {
            EXPECT_EQ(m, 0x23);
        }
    }
    EXPECT_EQ(order, numbered) << "objects numbered out of order";
}

TEST(ActionList, WriterLaysOutTheArchiveAsFoundationDoes) {
    const Bytes two = encodeActionList({{1, 0, 10.5, 20.5, 0.25}, {10, 1, 10.5, 3, 0.5}});
    EXPECT_EQ(archiveListing(two), (std::vector<std::string>{
                                       "0 \"$null\"",
                                       "1 C15 keys 2 objects 3",
                                       "2 \"list\"",
                                       "3 C21 objects 4,16",
                                       "4 C15 keys 5,6,7,8,9 objects 10,11,12,13,14",
                                       "5 \"key\"",
                                       "6 \"x\"",
                                       "7 \"y\"",
                                       "8 \"delay\"",
                                       "9 \"actionType\"",
                                       "10 int 0",
                                       "11 real 10.500000",
                                       "12 real 20.500000",
                                       "13 real 0.250000",
                                       "14 int 1",
                                       "15 class NSDictionary",
                                       // Keys and equal integers are shared, reals are not.
                                       "16 C15 keys 5,6,7,8,9 objects 14,17,18,19,20",
                                       "17 real 10.500000",
                                       "18 real 3.000000",
                                       "19 real 0.500000",
                                       "20 int 10",
                                       "21 class NSArray",
                                   }));

    EXPECT_EQ(
        archiveListing(encodeActionList({})),
        (std::vector<std::string>{"0 \"$null\"", "1 C5 keys 2 objects 3", "2 \"list\"",
                                  "3 C4 objects ", "4 class NSArray", "5 class NSDictionary"}));

    std::vector<Row> many(300);
    for (std::size_t i = 0; i < many.size(); ++i) {
        many[i] = {static_cast<std::uint32_t>(i % 13), static_cast<std::uint16_t>(i * 7), i * 0.5,
                   1.0 * i, 0.001 * i};
    }
    many[5].actionType = 100000;
    for (const auto& [name, bytes] :
         std::vector<std::pair<std::string, Bytes>>{{"empty", encodeActionList({})},
                                                    {"two rows", two},
                                                    {"300 rows", encodeActionList(many)}}) {
        expectFoundationLayout(bytes, name, false);
    }
}

// Byte for byte what the writer wrote for the fuzzer's seed files, offset table and trailer
// included.
TEST(ActionList, WriterBytesAreThoseOfTheFilesItWroteBefore) {
    const auto seed = [](const char* name) {
        std::ifstream in(std::filesystem::path(PF_SOURCE_DIR "/tests/fuzz/corpus") / name,
                         std::ios::binary);
        return Bytes{std::istreambuf_iterator<char>(in), {}};
    };
    EXPECT_EQ(encodeActionList({}), seed("empty-list.plist"));
    const std::vector<Row> four = {{1, 0, 10.5, 20.25, 0.125},
                                   {10, 56, -0.0, 1e308, 5e-324},
                                   {11, 56, std::numeric_limits<double>::quiet_NaN(), kInf, -kInf},
                                   {12, 300, 1, 2, 3}};
    EXPECT_EQ(encodeActionList(four), seed("four-rows.plist"));
}

TEST(ActionList, FoundationFilesHaveTheLayoutTheWriterCopies) {
    const std::filesystem::path dir = PF_SHARED_DIR "/fixtures/keyed-archives";
    if (!std::filesystem::exists(dir)) {
        GTEST_SKIP() << "no " << dir;
    }
    for (const char* name : {"mw-simpleDict.plist", "mw-circularReference.plist",
                             "scf-NSKeyedUnarchiver-ComplexTest.plist"}) {
        std::ifstream in(dir / name, std::ios::binary);
        const Bytes b{std::istreambuf_iterator<char>(in), {}};
        expectFoundationLayout(b, name, true);
    }
}

// --- Reading rows --------------------------------------------------------------------------------

TEST(ActionList, ElementsThatAreNotRowsAreSkipped) {
    const Bytes file = listArchive([](ArchiveBuilder& a) {
        using O = Object;
        std::vector<Uid> e;
        auto row = [&](O x, O y, O type, O key, O delay) {
            e.push_back(a.row(std::move(x), std::move(y), std::move(type), std::move(key),
                              std::move(delay)));
        };
        row(O::real(1.5), O::real(2.5), O::integer(1), O::integer(0), O::real(0.25)); // kept
        row(O::real(1), O::real(1), O::integer(10), O::integer(70000), O::real(0));   // key
        row(O::real(1), O::real(1), O::integer(-1), O::integer(0), O::real(0));       // type
        e.push_back(a.dictOf({{"key", a.integer(1)},
                              {"x", a.real(1)},
                              {"y", a.real(1)},
                              {"actionType", a.integer(1)}}));                      // no delay
        row(O::integer(100), O::real(7), O::integer(2), O::integer(0), O::real(0)); // x 100.0
        row(O::real(1), O::real(1), O::real(3.5), O::integer(0), O::real(0));       // fraction
        e.push_back(a.dictOf({{"key", a.integer(4)},
                              {"x", a.real(8)},
                              {"y", a.real(9)},
                              {"delay", a.real(1)},
                              {"actionType", a.integer(3)},
                              {"comment", a.str("extra entry")}}));            // kept
        row(O::real(1), O::real(2), O::real(12.0), O::real(56.0), O::real(0)); // integral reals
        row(O::boolean(true), O::real(1), O::integer(1), O::integer(0), O::real(0)); // bool
        row(O::real(1), O::real(1), O::integer(1), O::string("5"), O::real(0));      // string
        row(O::integer((std::int64_t{1} << 53) + 1), O::real(1), O::integer(1), O::integer(0),
            O::real(0)); // no double holds it
        row(O::integer(std::int64_t{1} << 60), O::integer(-4096, 16), O::integer(5),
            O::integer(9, 16), O::integer(-3)); // kept: 2^60, 2^64-4096 and -3 are exact doubles
        row(O::real(std::nan("")), O::real(kInf), O::integer(1), O::integer(0),
            O::real(-kInf));                                                        // kept
        row(O::real32(0.1f), O::real(1), O::integer(1), O::integer(0), O::real(0)); // kept
        e.push_back(a.integer(5));                                                  // a number
        e.push_back(a.dict({a.integer(1), a.str("x"), a.str("y"), a.str("actionType"), a.str("key"),
                            a.str("delay")},
                           {a.real(0), a.real(1), a.real(1), a.integer(1), a.integer(0),
                            a.real(0)})); // a key that is not a string
        const Uid mx = a.mutableString("x"), my = a.mutableString("y");
        e.push_back(a.dict({mx, my, a.mutableString("actionType"), a.mutableString("key"),
                            a.mutableString("delay")},
                           {a.real(3), a.real(4), a.integer(11), a.integer(56), a.real(2)}));
        const Uid shared = a.real(6);
        e.push_back(
            a.dict({a.str("delay"), a.str("actionType"), a.str("y"), a.str("x"), a.str("key")},
                   {shared, a.integer(4), shared, shared, a.integer(2)}));
        e.push_back(a.array({a.real(1)})); // an array
        row(O::real(1), O::real(1), O::integer(std::int64_t{1} << 32), O::integer(0), O::real(0));
        row(O::real(1), O::real(1), O::integer(4294967295), O::integer(65535), O::real(0));
        e.push_back(a.dictOf({{"key", a.integer(0)},
                              {"x", a.real(1)},
                              {"y", a.real(1)},
                              {"delay", a.real(0)},
                              {"actionType", a.integer(5)}},
                             "NSMutableDictionary"));
        e.push_back(a.dictOf({{"key", a.integer(0)},
                              {"x", a.real(1)},
                              {"x", a.real(2)},
                              {"y", a.real(1)},
                              {"delay", a.real(0)},
                              {"actionType", a.integer(6)}})); // the later "x" counts
        e.push_back(a.dictOf({{"key", a.integer(0)},
                              {"x", a.dictOf({})},
                              {"y", a.real(1)},
                              {"delay", a.real(0)},
                              {"actionType", a.integer(1)}}));
        e.push_back(a.dictOf({{"key", a.integer(0)},
                              {"x", a.real(1)},
                              {"y", a.real(1)},
                              {"delay", a.real(0)},
                              {"actionType", a.real(kInf)}}));
        return e;
    });
    const ReadResult r = decodeActionList(file);
    ASSERT_FALSE(r.alert) << *r.alert << ": " << r.detail;
    const std::vector<Row> expected = {
        {1, 0, 1.5, 2.5, 0.25},
        {2, 0, 100.0, 7, 0},
        {3, 4, 8, 9, 1},
        {12, 56, 1, 2, 0},
        {5, 9, 1152921504606846976.0, 18446744073709547520.0, -3},
        {1, 0, std::nan(""), kInf, -kInf},
        {1, 0, static_cast<double>(0.1f), 1, 0},
        {11, 56, 3, 4, 2},
        {4, 2, 6, 6, 6},
        {4294967295u, 65535, 1, 1, 0},
        {5, 0, 1, 1, 0},
        {6, 0, 2, 1, 0},
    };
    EXPECT_EQ(describe(r.rows), describe(expected));
}

// Rows come out in list order however the graph is shared: an element decoded before the list
// is reached, an element twice, the list reached first through another entry, and dictionaries
// too large to be read on the way.
TEST(ActionList, RowsOfSharedAndLargeElements) {
    auto build = [](bool listFirst) {
        ArchiveBuilder a;
        const Uid root = a.reserve();
        auto row = [&](double x, std::vector<std::pair<std::string, Uid>> extra = {}) {
            std::vector<std::pair<std::string, Uid>> e = {{"x", a.real(x)},
                                                          {"y", a.real(2)},
                                                          {"actionType", a.integer(1)},
                                                          {"key", a.integer(3)},
                                                          {"delay", a.real(0.5)}};
            e.insert(e.end(), extra.begin(), extra.end());
            return a.dictOf(e);
        };
        std::vector<std::pair<std::string, Uid>> extras;
        for (int i = 0; i < 20; ++i) {
            extras.push_back({"extra" + std::to_string(i), a.integer(i)});
        }
        const Uid early = row(1);
        const Uid twice = row(2);
        const Uid large = row(3, extras);
        const Uid last = row(4);
        // A large one with a key that is not a string after the 16th entry.
        const Uid bad = a.reserve();
        {
            std::vector<Uid> keys, values;
            for (const auto& [k, v] : extras) {
                keys.push_back(a.str(k));
                values.push_back(v);
            }
            keys.push_back(a.integer(7));
            values.push_back(a.real(0));
            for (const char* k : {"x", "y", "actionType", "key", "delay"}) {
                keys.push_back(a.str(k));
                values.push_back(a.integer(1));
            }
            a.set(bad, {{"NS.keys", Uids{keys}},
                        {"NS.objects", Uids{values}},
                        {"$class", a.cls("NSDictionary")}});
        }
        const Uid list = a.array({early, twice, large, bad, twice, last});
        const Uid other = a.array({early, list});
        std::vector<Uid> keys = {a.str("other"), a.str("list")};
        std::vector<Uid> values = {other, list};
        if (listFirst) {
            std::swap(keys[0], keys[1]);
            std::swap(values[0], values[1]);
        }
        a.set(root, {{"NS.keys", Uids{keys}},
                     {"NS.objects", Uids{values}},
                     {"$class", a.cls("NSDictionary")}});
        return a.bytes();
    };
    for (bool listFirst : {false, true}) {
        const ReadResult r = decodeActionList(build(listFirst));
        ASSERT_FALSE(r.alert) << r.detail;
        std::vector<double> xs;
        for (const Row& row : r.rows) {
            xs.push_back(row.x);
        }
        EXPECT_EQ(xs, (std::vector<double>{1, 2, 3, 2, 4})) << listFirst;
    }
}

TEST(ActionList, RootAndListAlerts) {
    struct Case {
        const char* name;
        std::function<void(ArchiveBuilder&)> build; // the root is the first object added
        const char* alert;
        std::size_t rows = 0;
    };
    const std::vector<Case> cases = {
        {"root is an array", [](ArchiveBuilder& a) { a.array({}); }, kFileNotExist},
        {"root is a string", [](ArchiveBuilder& a) { a.str("list"); }, kFileNotExist},
        {"root has a key that is not a string",
         [](ArchiveBuilder& a) {
             const Uid root = a.reserve();
             a.set(root, {{"NS.keys", Uids{{a.str("list"), a.integer(2)}}},
                          {"NS.objects", Uids{{a.array({}), a.str("v")}}},
                          {"$class", a.cls("NSDictionary")}});
         },
         kFileNotExist},
        {"no root in $top",
         [](ArchiveBuilder& a) {
             a.dictOf({{"list", a.array({})}});
             a.rootKey = "$0";
         },
         kFileNotExist},
        {"root is nil",
         [](ArchiveBuilder& a) {
             a.dictOf({{"list", a.array({})}});
             a.root = Object::uid(0);
         },
         kFileNotExist},
        {"empty root", [](ArchiveBuilder& a) { a.dict({}, {}); }, kUncorrectContent},
        {"list is a string",
         [](ArchiveBuilder& a) {
             const Uid root = a.reserve();
             a.set(root, {{"NS.keys", Uids{{a.str("list")}}},
                          {"NS.objects", Uids{{a.str("not a list")}}},
                          {"$class", a.cls("NSDictionary")}});
         },
         kUncorrectContent},
        {"list is a dictionary",
         [](ArchiveBuilder& a) {
             const Uid root = a.reserve();
             a.set(root, {{"NS.keys", Uids{{a.str("list")}}},
                          {"NS.objects", Uids{{a.dict({}, {})}}},
                          {"$class", a.cls("NSDictionary")}});
         },
         kUncorrectContent},
        {"no list",
         [](ArchiveBuilder& a) {
             const Uid root = a.reserve();
             a.set(root, {{"NS.keys", Uids{{a.str("List")}}},
                          {"NS.objects", Uids{{a.array({})}}},
                          {"$class", a.cls("NSDictionary")}});
         },
         kUncorrectContent},
        {"empty list",
         [](ArchiveBuilder& a) {
             const Uid root = a.reserve();
             a.set(root, {{"NS.keys", Uids{{a.str("list")}}},
                          {"NS.objects", Uids{{a.array({})}}},
                          {"$class", a.cls("NSDictionary")}});
         },
         nullptr},
        {"mutable classes, extra root entry",
         [](ArchiveBuilder& a) {
             const Uid root = a.reserve();
             const Uid row = a.row(Object::real(1), Object::real(2), Object::integer(1),
                                   Object::integer(0), Object::real(0));
             a.set(root, {{"NS.keys", Uids{{a.mutableString("list"), a.str("other")}}},
                          {"NS.objects", Uids{{a.array({row}, "NSMutableArray"), a.str("x")}}},
                          {"$class", a.cls("NSMutableDictionary")}});
         },
         nullptr, 1},
    };
    for (const Case& c : cases) {
        ArchiveBuilder a;
        c.build(a);
        const ReadResult r = decodeActionList(a.bytes());
        if (c.alert == nullptr) {
            EXPECT_FALSE(r.alert) << c.name << ": " << r.alert.value_or("") << " " << r.detail;
        } else {
            EXPECT_EQ(r.alert.value_or("none"), c.alert) << c.name << ": " << r.detail;
        }
        EXPECT_EQ(r.rows.size(), c.rows) << c.name;
    }
}

// A valid archive with one row; `spoil` changes it before it is written.
Bytes oneRowArchive(const std::function<void(ArchiveBuilder&, Uid root, Uid row)>& spoil) {
    ArchiveBuilder a;
    const Uid root = a.reserve();
    const Uid row = a.row(Object::real(1), Object::real(2), Object::integer(1), Object::integer(0),
                          Object::real(0));
    a.set(root, {{"NS.keys", Uids{{a.str("list")}}},
                 {"NS.objects", Uids{{a.array({row})}}},
                 {"$class", a.cls("NSDictionary")}});
    spoil(a, root, row);
    return a.bytes();
}

TEST(ActionList, DecodingErrors) {
    ASSERT_EQ(decodeActionList(oneRowArchive([](ArchiveBuilder&, Uid, Uid) {})).rows.size(), 1u);
    using A = ArchiveBuilder&;
    struct Case {
        const char* name;
        std::function<void(A, Uid root, Uid row)> spoil;
        const char* detail;
    };
    auto rowWith = [](A a, Uid row, std::vector<Field> fields) { a.set(row, std::move(fields)); };
    auto listOf = [](A a, Uid root, Uid list) {
        a.set(root, {{"NS.keys", Uids{{a.str("list")}}},
                     {"NS.objects", Uids{{list}}},
                     {"$class", a.cls("NSDictionary")}});
    };
    const std::vector<Case> cases = {
        {"other archiver", [](A a, Uid, Uid) { a.archiver = Object::string("NSArchiver"); },
         "not a keyed archive"},
        {"no archiver", [](A a, Uid, Uid) { a.archiver.reset(); }, "not a keyed archive"},
        {"version 100001", [](A a, Uid, Uid) { a.version = Object::integer(100001); },
         "unsupported archive version"},
        {"version as a real", [](A a, Uid, Uid) { a.version = Object::real(100000); },
         "unsupported archive version"},
        {"no version", [](A a, Uid, Uid) { a.version.reset(); }, "unsupported archive version"},
        {"$objects not an array",
         [](A a, Uid, Uid) { a.objectsOverride = Object::string("objects"); }, "no object table"},
        {"$objects empty", [](A a, Uid, Uid) { a.objectsOverride = Object::array({}); },
         "no object table"},
        {"$objects[0] not $null", [](A a, Uid, Uid) { a.set(0, Object::string("null")); },
         "object table does not start with $null"},
        {"no $top", [](A a, Uid, Uid) { a.withTop = false; }, "no $top"},
        {"root not a UID", [](A a, Uid, Uid) { a.root = Object::integer(1); },
         "expected an object reference"},
        {"root beyond $objects", [](A a, Uid, Uid) { a.root = Object::uid(1000); },
         "object reference out of range"},
        {"$class nil",
         [&](A a, Uid, Uid row) {
             rowWith(a, row, {{"NS.objects", Uids{}}, {"$class", Uid{0}}});
         },
         "object with a nil class"},
        {"$class a string",
         [&](A a, Uid, Uid row) {
             rowWith(a, row, {{"NS.objects", Uids{}}, {"$class", a.str("NSDictionary")}});
         },
         "class reference is not a class description"},
        {"$class beyond $objects",
         [&](A a, Uid, Uid row) {
             rowWith(a, row, {{"NS.objects", Uids{}}, {"$class", Uid{5000}}});
         },
         "object reference out of range"},
        {"$class not a UID",
         [&](A a, Uid, Uid row) {
             rowWith(a, row, {{"NS.objects", Uids{}}, {"$class", Object::integer(3)}});
         },
         "expected an object reference"},
        {"no $class",
         [&](A a, Uid, Uid row) {
             rowWith(a, row, {{"NS.objects", Uids{}}});
         },
         "object without a class"},
        {"class without a name",
         [&](A a, Uid, Uid row) {
             rowWith(a, row,
                     {{"NS.objects", Uids{}}, {"$class", a.object({{"$classes", Names{}}})}});
         },
         "class description without a name"},
        {"NSNull element",
         [&](A a, Uid root, Uid) {
             listOf(a, root, a.array({a.object({{"$class", a.cls("NSNull")}})}));
         },
         "class not allowed"},
        {"NSNumber object",
         [&](A a, Uid, Uid row) {
             rowWith(a, row, {{"NS.intval", Object::integer(3)}, {"$class", a.cls("NSNumber")}});
         },
         "class not allowed"},
        {"inline date", [&](A a, Uid root, Uid) { listOf(a, root, a.add(Object::date(0))); },
         "object of a type the archive may not hold"},
        {"inline data", [&](A a, Uid root, Uid) { listOf(a, root, a.add(Object::data("ab"))); },
         "object of a type the archive may not hold"},
        {"inline array", [&](A a, Uid root, Uid) { listOf(a, root, a.add(Object::array({}))); },
         "object of a type the archive may not hold"},
        {"inline UID", [&](A a, Uid root, Uid) { listOf(a, root, a.add(Object::uid(1))); },
         "object of a type the archive may not hold"},
        {"unequal keys and objects",
         [&](A a, Uid, Uid row) {
             rowWith(a, row,
                     {{"NS.keys", Uids{{a.str("x")}}},
                      {"NS.objects", Uids{}},
                      {"$class", a.cls("NSDictionary")}});
         },
         "dictionary with unequal keys and objects"},
        {"nil member", [&](A a, Uid root, Uid) { listOf(a, root, a.array({0})); },
         "nil inside a collection"},
        {"member beyond $objects", [&](A a, Uid root, Uid) { listOf(a, root, a.array({900})); },
         "object reference out of range"},
        {"member not a UID",
         [&](A a, Uid root, Uid) {
             listOf(a, root,
                    a.object({{"NS.objects", Values{{Object::integer(1)}}},
                              {"$class", a.cls("NSArray")}}));
         },
         "expected an object reference"},
        {"members not an array",
         [&](A a, Uid root, Uid) {
             listOf(a, root,
                    a.object({{"NS.objects", Object::string("1")}, {"$class", a.cls("NSArray")}}));
         },
         "collection members are not an array"},
        {"string object without text",
         [&](A a, Uid root, Uid) {
             listOf(a, root, a.array({a.object({{"$class", a.cls("NSString")}})}));
         },
         "string object without text"},
        {"list contains itself",
         [&](A a, Uid root, Uid) {
             const Uid list = a.reserve();
             a.set(list, {{"NS.objects", Uids{{list}}}, {"$class", a.cls("NSArray")}});
             listOf(a, root, list);
         },
         "reference cycle"},
        {"row value is the root",
         [&](A a, Uid root, Uid row) {
             rowWith(a, row,
                     {{"NS.keys", Uids{{a.str("x")}}},
                      {"NS.objects", Uids{{root}}},
                      {"$class", a.cls("NSDictionary")}});
         },
         "reference cycle"},
        {"disallowed class outside the list",
         [&](A a, Uid root, Uid row) {
             a.set(root,
                   {{"NS.keys", Uids{{a.str("list"), a.str("other")}}},
                    {"NS.objects", Uids{{a.array({row}), a.object({{"$class", a.cls("NSUUID")}})}}},
                    {"$class", a.cls("NSDictionary")}});
         },
         "class not allowed"},
    };
    for (const Case& c : cases) {
        const ReadResult r = decodeActionList(oneRowArchive(c.spoil));
        EXPECT_EQ(r.alert.value_or("none"), kDecodeError) << c.name << ": " << r.detail;
        EXPECT_EQ(r.detail, c.detail) << c.name;
        EXPECT_TRUE(r.rows.empty()) << c.name;
    }
    // Not a property list at all.
    const std::string text = "not a property list, just some text that is long enough";
    EXPECT_EQ(decodeActionList(Bytes(text.begin(), text.end())).alert.value_or(""), kDecodeError);
    EXPECT_EQ(decodeActionList({}).alert.value_or(""), kDecodeError);
    // A property list that is not an archive.
    EXPECT_EQ(decodeActionList(bplist::encode({Object::array({})}, 0)).detail,
              "top object is not a dictionary");
    // Objects nothing refers to are not decoded.
    EXPECT_EQ(decodeActionList(oneRowArchive([](A a, Uid, Uid) {
                  a.object({{"$class", a.cls("NSNull")}});
                  a.add(Object::date(1));
              })).rows.size(),
              1u);
}

// The root holds "list" and "deep": arrays nested `depth` deep below the root.
Bytes deepArchive(std::size_t depth) {
    ArchiveBuilder a;
    const Uid root = a.reserve();
    const Uid listKey = a.str("list"), deepKey = a.str("deep");
    const Uid list = a.array({});
    const Uid cls = a.cls("NSArray");
    const Uid first = a.next();
    for (std::size_t i = 0; i < depth; ++i) {
        a.object({{"NS.objects", Uids{{a.next() + 1}}}, {"$class", cls}});
    }
    a.integer(1);
    a.set(root, {{"NS.keys", Uids{{listKey, deepKey}}},
                 {"NS.objects", Uids{{list, first}}},
                 {"$class", a.cls("NSDictionary")}});
    return a.bytes();
}

TEST(ActionList, ArchiveNestingAndSharing) {
    // The root and 511 arrays below it: 512 collections deep.
    EXPECT_FALSE(decodeActionList(deepArchive(511)).alert);
    for (std::size_t depth : {512, 600, 100000}) {
        EXPECT_EQ(decodeActionList(deepArchive(depth)).detail, "archive nested too deeply")
            << depth;
    }

    // 40 levels of [next, next] below the list: 2^40 paths, each object decoded once.
    const Bytes shared = listArchive([](ArchiveBuilder& a) {
        const Uid cls = a.cls("NSArray");
        const Uid first = a.next();
        for (int i = 0; i < 40; ++i) {
            const Uid next = a.next() + 1;
            a.object({{"NS.objects", Uids{{next, next}}}, {"$class", cls}});
        }
        a.real(1);
        return std::vector<Uid>{first};
    });
    const ReadResult r = decodeActionList(shared);
    EXPECT_FALSE(r.alert) << r.detail;
    EXPECT_TRUE(r.rows.empty());
}

TEST(ActionList, DamagedFilesGiveAnAlertAndNothingElse) {
    const Bytes good = encodeActionList({{1, 0, 1, 2, 3}, {10, 4, 5, 6, 7}});
    for (std::size_t n = 0; n < good.size(); ++n) {
        const ReadResult r = decodeActionList(std::span(good).first(n));
        EXPECT_EQ(r.alert.value_or("none"), kDecodeError) << "cut at " << n;
        EXPECT_TRUE(r.rows.empty());
    }
    // Every single-byte change: any outcome but a crash, and rows only without an alert.
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (std::uint8_t x : {0x01, 0x80, 0xFF}) {
            Bytes b = good;
            b[i] ^= x;
            const ReadResult r = decodeActionList(b);
            EXPECT_TRUE(!r.alert || r.rows.empty());
        }
    }
}

TEST(ActionList, FoundationFixtures) {
    const std::filesystem::path dir = PF_SHARED_DIR "/fixtures/keyed-archives";
    if (!std::filesystem::exists(dir)) {
        GTEST_SKIP() << "no " << dir;
    }
    struct Case {
        const char* file;
        std::vector<std::string> alerts; // any of these
    };
    const std::vector<Case> cases = {
        {"mw-simpleDict.plist", {kUncorrectContent}},
        {"mw-circularReference.plist", {kFileNotExist, kDecodeError}},
        {"scf-NSKeyedUnarchiver-ComplexTest.plist", {kDecodeError}},
        {"dp-dict.bin", {kFileNotExist}},
    };
    for (const Case& c : cases) {
        const ReadResult r = readActionListFile((dir / c.file).string());
        ASSERT_TRUE(r.alert) << c.file;
        EXPECT_NE(std::find(c.alerts.begin(), c.alerts.end(), *r.alert), c.alerts.end())
            << c.file << ": " << *r.alert << " (" << r.detail << ")";
        EXPECT_TRUE(r.rows.empty());
    }
    EXPECT_EQ(readActionListFile((dir / "scf-NSKeyedUnarchiver-ComplexTest.plist").string()).detail,
              "class not allowed");
}

} // namespace
