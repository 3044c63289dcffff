#include "recorder/actionlist/bplist.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace actionlist::bplist {

namespace {

constexpr std::uint8_t kMagic[] = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};

// Type by marker; Invalid for markers no object may have.
constexpr std::array<Type, 256> makeTypes() {
    std::array<Type, 256> t{};
    t[0x08] = t[0x09] = Type::Bool;
    for (int n = 0; n <= 4; ++n) {
        t[0x10 + n] = Type::Int;
    }
    t[0x22] = t[0x23] = Type::Real;
    t[0x33] = Type::Date;
    for (int n = 0; n < 16; ++n) {
        t[0x40 + n] = Type::Data;
        t[0x50 + n] = Type::Ascii;
        t[0x60 + n] = Type::Utf16;
        t[0x80 + n] = Type::Uid;
        t[0xA0 + n] = Type::Array;
        t[0xD0 + n] = Type::Dict;
    }
    return t;
}
constexpr std::array<Type, 256> kTypes = makeTypes();

// How an object's extent follows from its marker.
struct Shape {
    enum Unit : std::uint8_t { Invalid, Fixed, Bytes, Utf16, Refs, RefPairs };
    Unit unit = Invalid;
    std::uint8_t size = 0; // for Fixed
};

constexpr std::array<Shape, 256> makeShapes() {
    std::array<Shape, 256> t{};
    t[0x08] = t[0x09] = {Shape::Fixed, 0};
    for (int n = 0; n <= 4; ++n) {
        t[0x10 + n] = {Shape::Fixed, static_cast<std::uint8_t>(1 << n)};
    }
    t[0x22] = {Shape::Fixed, 4};
    t[0x23] = t[0x33] = {Shape::Fixed, 8};
    for (int n = 0; n < 16; ++n) {
        t[0x80 + n] = {Shape::Fixed, static_cast<std::uint8_t>(n + 1)};
        t[0x40 + n] = t[0x50 + n] = {Shape::Bytes, 0};
        t[0x60 + n] = {Shape::Utf16, 0};
        t[0xA0 + n] = {Shape::Refs, 0};
        t[0xD0 + n] = {Shape::RefPairs, 0};
    }
    return t;
}
constexpr std::array<Shape, 256> kShapes = makeShapes();

// Appends code point cp as UTF-8; surrogates (only lone ones reach here) take the three-byte
// form like any other BMP code point.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// UTF-8 to UTF-16; malformed sequences become U+FFFD.
std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else {
            std::size_t need = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
            if (need == 3 && c >= 0xF0) {
                need = 0;
            }
            if (need != 0 && i + need <= s.size()) {
                std::uint32_t v = c & (0x7F >> need);
                bool ok = true;
                for (std::size_t k = 1; k < need; ++k) {
                    const auto cc = static_cast<unsigned char>(s[i + k]);
                    ok = ok && (cc & 0xC0) == 0x80;
                    v = (v << 6) | (cc & 0x3F);
                }
                const std::uint32_t minimum = need == 2 ? 0x80 : need == 3 ? 0x800 : 0x10000;
                if (ok && v >= minimum && v <= 0x10FFFF) {
                    cp = v;
                    len = need;
                }
            }
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 | (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 | (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

} // namespace

int sizeForUnsigned(std::uint64_t v) {
    if (v <= 0xFF) {
        return 1;
    }
    if (v <= 0xFFFF) {
        return 2;
    }
    if (v <= 0xFFFFFFFFu) {
        return 4;
    }
    return 8;
}

// ---------------------------------------------------------------------------------------------
// Reading

std::optional<Document> Document::parse(std::span<const std::uint8_t> bytes, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<Document> {
        if (error != nullptr) {
            *error = why;
        }
        return std::nullopt;
    };
    const std::size_t len = bytes.size();
    if (len < kHeaderSize + 1 + kTrailerSize) {
        return fail("too short");
    }
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        return fail("not a binary property list");
    }
    const std::uint8_t* t = bytes.data() + len - kTrailerSize;
    Document d;
    d.bytes_ = bytes;
    d.offsetSize_ = t[6];
    d.refSize_ = t[7];
    d.count_ = readBE(t + 8, 8);
    d.top_ = readBE(t + 16, 8);
    const std::uint64_t tableOffset = readBE(t + 24, 8);

    if (d.count_ < 1) {
        return fail("no objects");
    }
    if (d.top_ >= d.count_) {
        return fail("top object out of range");
    }
    if (tableOffset < kHeaderSize + 1 || tableOffset >= len - kTrailerSize) {
        return fail("offset table out of range");
    }
    if (d.offsetSize_ < 1 || d.offsetSize_ > 8 || d.refSize_ < 1 || d.refSize_ > 8) {
        return fail("bad trailer sizes");
    }
    if (d.count_ > std::numeric_limits<std::uint64_t>::max() / d.offsetSize_) {
        return fail("offset table size overflows");
    }
    const std::uint64_t tableSize = d.count_ * d.offsetSize_;
    if (tableSize > len - kTrailerSize - tableOffset ||
        tableOffset + tableSize + kTrailerSize != len) {
        return fail("offset table does not end at the trailer");
    }
    if (d.refSize_ < 8 && (std::uint64_t{1} << (8 * d.refSize_)) <= d.count_) {
        return fail("reference size too small for the object count");
    }
    d.tableOffset_ = static_cast<std::size_t>(tableOffset);
    for (std::uint64_t i = 0; i < d.count_; ++i) {
        const std::uint64_t off =
            readBE(bytes.data() + d.tableOffset_ + i * d.offsetSize_, d.offsetSize_);
        if (off < kHeaderSize || off >= tableOffset) {
            return fail("object offset out of range");
        }
    }
    if (!d.validate(error)) {
        return std::nullopt;
    }
    return d;
}

bool Document::offsetOf(std::uint64_t ref, std::size_t& offset) const {
    if (ref >= count_) {
        return false;
    }
    offset = static_cast<std::size_t>(
        readBE(bytes_.data() + tableOffset_ + ref * offsetSize_, offsetSize_));
    return offset >= kHeaderSize && offset < tableOffset_;
}

std::uint64_t Document::refAt(std::size_t pos) const {
    return readBE(bytes_.data() + pos, refSize_);
}

// Marker, count and extent of one object, all inside [8, offset table).
bool Document::object(std::uint64_t ref, Object& o) const {
    std::size_t off = 0;
    if (!offsetOf(ref, off)) {
        return false;
    }
    const std::uint8_t* b = bytes_.data();
    const std::uint8_t m = b[off];
    const Shape shape = kShapes[m];
    o.marker = m;
    std::size_t pos = off + 1;
    const std::size_t room = tableOffset_ - pos;
    if (shape.unit == Shape::Invalid) {
        return false;
    }
    if (shape.unit == Shape::Fixed) {
        if (shape.size > room) {
            return false;
        }
        o.count = shape.size;
        o.payload = pos;
        o.end = pos + shape.size;
        return true;
    }
    std::uint64_t count = m & 0x0F;
    if (count == 0xF) {
        if (pos >= tableOffset_) {
            return false;
        }
        const std::uint8_t cm = b[pos++];
        if ((cm >> 4) != 0x1 || (cm & 0x0F) > 3) {
            return false;
        }
        const unsigned n = 1u << (cm & 0x0F);
        if (n > tableOffset_ - pos) {
            return false;
        }
        count = readBE(b + pos, n);
        pos += n;
    }
    std::uint64_t unit = 1;
    switch (shape.unit) {
    case Shape::Utf16:
        unit = 2;
        break;
    case Shape::Refs:
        unit = refSize_;
        break;
    case Shape::RefPairs:
        unit = 2 * std::uint64_t{refSize_};
        break;
    default:
        break;
    }
    if (count > (tableOffset_ - pos) / unit) {
        return false;
    }
    o.count = count;
    o.payload = pos;
    o.end = pos + static_cast<std::size_t>(count * unit);
    return true;
}

bool Document::checkContent(const Object& o) const {
    const std::uint8_t* b = bytes_.data();
    switch (o.marker >> 4) {
    case 0x5:
        for (std::size_t i = o.payload; i < o.end; ++i) {
            if (b[i] >= 0x80) {
                return false;
            }
        }
        return true;
    case 0x8:
        // Only the low four bytes may be set: references into an archive are 32-bit.
        for (std::size_t i = o.payload; i + 4 < o.end; ++i) {
            if (b[i] != 0) {
                return false;
            }
        }
        return true;
    default:
        return true;
    }
}

bool Document::validate(std::string* error) const {
    auto fail = [&](const char* why) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    };
    enum : std::uint8_t { Unseen, OnPath, Done };
    std::vector<std::uint8_t> state(static_cast<std::size_t>(count_), Unseen);
    struct Frame {
        std::uint64_t ref;
        std::size_t next; // position of the next ref
        std::size_t end;
    };
    std::vector<Frame> stack;

    // Checks one object; containers go on the stack, everything else is done at once.
    auto visit = [&](std::uint64_t ref) -> bool {
        if (ref >= count_) {
            return fail("reference out of range");
        }
        if (state[ref] == Done) {
            return true;
        }
        if (state[ref] == OnPath) {
            return fail("cycle");
        }
        Object o;
        if (!object(ref, o)) {
            return fail("malformed object");
        }
        const unsigned hi = o.marker >> 4;
        if ((hi == 0x5 || (hi == 0x8 && o.count > 4)) && !checkContent(o)) {
            return fail("bad object content");
        }
        if (hi == 0xA || hi == 0xD) {
            if (stack.size() >= kMaxDepth) {
                return fail("nested too deeply");
            }
            state[ref] = OnPath;
            stack.push_back({ref, o.payload, o.end});
        } else {
            state[ref] = Done;
        }
        return true;
    };

    if (!visit(top_)) {
        return false;
    }
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == f.end) {
            state[f.ref] = Done;
            stack.pop_back();
            continue;
        }
        const std::uint64_t child = refAt(f.next);
        f.next += refSize_;
        if (!visit(child)) {
            return false;
        }
    }
    return true;
}

Type Document::type(std::uint64_t ref) const {
    std::size_t off = 0;
    return offsetOf(ref, off) ? kTypes[bytes_[off]] : Type::Invalid;
}

std::uint64_t Document::count(std::uint64_t ref) const {
    Object o;
    if (!object(ref, o)) {
        return 0;
    }
    switch (o.marker >> 4) {
    case 0x4:
    case 0x5:
    case 0x6:
    case 0xA:
    case 0xD:
        return o.count;
    default:
        return 0;
    }
}

Document::Refs Document::elements(std::uint64_t array) const {
    Object o;
    Refs r;
    if (object(array, o) && (o.marker >> 4) == 0xA) {
        r.p_ = bytes_.data() + o.payload;
        r.count_ = o.count;
        r.refSize_ = refSize_;
    }
    return r;
}

Document::Refs Document::keys(std::uint64_t dict) const {
    Object o;
    Refs r;
    if (object(dict, o) && (o.marker >> 4) == 0xD) {
        r.p_ = bytes_.data() + o.payload;
        r.count_ = o.count;
        r.refSize_ = refSize_;
    }
    return r;
}

Document::Refs Document::values(std::uint64_t dict) const {
    Refs r = keys(dict);
    r.p_ += r.count_ * refSize_;
    return r;
}

std::uint64_t Document::element(std::uint64_t array, std::uint64_t index) const {
    Object o;
    if (!object(array, o) || (o.marker >> 4) != 0xA || index >= o.count) {
        return count_;
    }
    return refAt(o.payload + static_cast<std::size_t>(index) * refSize_);
}

std::optional<std::uint64_t> Document::find(std::uint64_t dict, std::string_view k) const {
    const Refs ks = keys(dict);
    for (std::uint64_t i = 0; i < ks.size(); ++i) {
        if (stringEquals(ks[i], k)) {
            return values(dict)[i];
        }
    }
    return std::nullopt;
}

bool Document::boolean(std::uint64_t ref) const {
    Object o;
    return object(ref, o) && o.marker == 0x09;
}

Integer Document::integer(std::uint64_t ref) const {
    Object o;
    if (!object(ref, o) || (o.marker >> 4) != 0x1) {
        return {};
    }
    const std::uint8_t* p = bytes_.data() + o.payload;
    switch (o.count) {
    case 1:
    case 2:
    case 4:
        return {static_cast<std::int64_t>(readBE(p, static_cast<unsigned>(o.count))), false};
    case 8:
        return {static_cast<std::int64_t>(readBE(p, 8)), false};
    default: {
        const std::uint64_t low = readBE(p + 8, 8);
        return {static_cast<std::int64_t>(low), low > std::uint64_t{INT64_MAX}};
    }
    }
}

double Document::real(std::uint64_t ref) const {
    std::size_t off = 0;
    if (!offsetOf(ref, off)) {
        return 0;
    }
    const std::uint8_t m = bytes_[off];
    const std::uint8_t* p = bytes_.data() + off + 1;
    if (m == 0x22 && tableOffset_ - off > 4) {
        return static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(readBE(p, 4))));
    }
    if ((m == 0x23 || m == 0x33) && tableOffset_ - off > 8) {
        return std::bit_cast<double>(readBE(p, 8));
    }
    return 0;
}

std::optional<std::uint64_t> Document::uid(std::uint64_t ref) const {
    std::size_t off = 0;
    if (!offsetOf(ref, off) || (bytes_[off] >> 4) != 0x8) {
        return std::nullopt;
    }
    const std::size_t n = (bytes_[off] & 0x0F) + 1u;
    if (n > tableOffset_ - off - 1) {
        return std::nullopt;
    }
    const std::size_t low = n > 8 ? 8 : n;
    return readBE(bytes_.data() + off + 1 + n - low, static_cast<unsigned>(low));
}

std::span<const std::uint8_t> Document::data(std::uint64_t ref) const {
    Object o;
    if (!object(ref, o) || (o.marker >> 4) != 0x4) {
        return {};
    }
    return bytes_.subspan(o.payload, o.end - o.payload);
}

std::string Document::string(std::uint64_t ref) const {
    Object o;
    if (!object(ref, o)) {
        return {};
    }
    const std::uint8_t* b = bytes_.data();
    if ((o.marker >> 4) == 0x5) {
        return std::string(reinterpret_cast<const char*>(b + o.payload), o.end - o.payload);
    }
    if ((o.marker >> 4) != 0x6) {
        return {};
    }
    std::string out;
    out.reserve(o.end - o.payload);
    for (std::size_t i = o.payload; i < o.end; i += 2) {
        std::uint32_t u = readBE(b + i, 2);
        if (u >= 0xD800 && u < 0xDC00 && i + 2 < o.end) {
            const std::uint32_t lowSurrogate = readBE(b + i + 2, 2);
            if (lowSurrogate >= 0xDC00 && lowSurrogate < 0xE000) {
                u = 0x10000 + ((u - 0xD800) << 10) + (lowSurrogate - 0xDC00);
                i += 2;
            }
        }
        appendUtf8(out, u);
    }
    return out;
}

std::optional<std::string_view> Document::text(std::uint64_t ref, std::string& scratch) const {
    Object o;
    if (!object(ref, o)) {
        return std::nullopt;
    }
    if ((o.marker >> 4) == 0x5) {
        return std::string_view(reinterpret_cast<const char*>(bytes_.data() + o.payload),
                                o.end - o.payload);
    }
    if ((o.marker >> 4) == 0x6) {
        scratch = string(ref);
        return std::string_view(scratch);
    }
    return std::nullopt;
}

bool Document::stringEquals(std::uint64_t ref, std::string_view text) const {
    Object o;
    if (!object(ref, o)) {
        return false;
    }
    if ((o.marker >> 4) == 0x5) {
        return o.end - o.payload == text.size() &&
               std::memcmp(bytes_.data() + o.payload, text.data(), text.size()) == 0;
    }
    return (o.marker >> 4) == 0x6 && string(ref) == text;
}

// ---------------------------------------------------------------------------------------------
// Writing

Emitter::Emitter(std::uint64_t objectCount, std::size_t reserveBytes, unsigned refSize)
    : count_(objectCount),
      refSize_(refSize != 0 ? refSize : static_cast<unsigned>(sizeForUnsigned(objectCount))) {
    out_.resize(std::max<std::size_t>(reserveBytes, 64));
    std::memcpy(room(sizeof kMagic), kMagic, sizeof kMagic);
    offsets_.reserve(static_cast<std::size_t>(objectCount));
}

void Emitter::grow(std::size_t n) {
    out_.resize(std::max(out_.size() * 2, len_ + n));
}

void Emitter::be(std::uint64_t v, unsigned bytes) {
    std::uint8_t* p = room(bytes);
    switch (bytes) {
    case 1:
        p[0] = static_cast<std::uint8_t>(v);
        return;
    case 2:
        p[0] = static_cast<std::uint8_t>(v >> 8);
        p[1] = static_cast<std::uint8_t>(v);
        return;
    case 4: {
        std::uint32_t w = static_cast<std::uint32_t>(v);
        if constexpr (std::endian::native == std::endian::little) {
            w = __builtin_bswap32(w);
        }
        std::memcpy(p, &w, 4);
        return;
    }
    case 8:
        if constexpr (std::endian::native == std::endian::little) {
            v = __builtin_bswap64(v);
        }
        std::memcpy(p, &v, 8);
        return;
    default:
        for (unsigned i = 0; i < bytes; ++i) {
            p[i] = static_cast<std::uint8_t>(v >> (8 * (bytes - 1 - i)));
        }
    }
}

void Emitter::startObject() {
    if (len_ > 0xFFFFFFFFu) {
        throw std::length_error("property list of 4 GB or more");
    }
    offsets_.push_back(static_cast<std::uint32_t>(len_));
}

void Emitter::marker(std::uint8_t type, std::uint64_t count) {
    if (count < 0xF) {
        byte(static_cast<std::uint8_t>((type << 4) | count));
        return;
    }
    byte(static_cast<std::uint8_t>((type << 4) | 0xF));
    const int size = sizeForUnsigned(count);
    byte(static_cast<std::uint8_t>(0x10 | std::countr_zero(unsigned(size))));
    be(count, static_cast<unsigned>(size));
}

void Emitter::boolean(bool v) {
    startObject();
    byte(v ? 0x09 : 0x08);
}

void Emitter::integer(std::int64_t v) {
    integerBytes(v, v < 0 ? 8 : sizeForUnsigned(static_cast<std::uint64_t>(v)));
}

void Emitter::integerBytes(std::int64_t v, int bytes) {
    startObject();
    byte(static_cast<std::uint8_t>(0x10 | std::countr_zero(unsigned(bytes))));
    if (bytes == 16) {
        be(0, 8);
        bytes = 8;
    }
    be(static_cast<std::uint64_t>(v), static_cast<unsigned>(bytes));
}

void Emitter::real(double v) {
    startObject();
    byte(0x23);
    be(std::bit_cast<std::uint64_t>(v), 8);
}

void Emitter::real32(float v) {
    startObject();
    byte(0x22);
    be(std::bit_cast<std::uint32_t>(v), 4);
}

void Emitter::date(double v) {
    startObject();
    byte(0x33);
    be(std::bit_cast<std::uint64_t>(v), 8);
}

void Emitter::data(std::span<const std::uint8_t> v) {
    startObject();
    marker(0x4, v.size());
    if (!v.empty()) {
        std::memcpy(room(v.size()), v.data(), v.size());
    }
}

void Emitter::ascii(std::string_view v) {
    startObject();
    marker(0x5, v.size());
    if (!v.empty()) {
        std::memcpy(room(v.size()), v.data(), v.size());
    }
}

void Emitter::utf16(std::u16string_view v) {
    startObject();
    marker(0x6, v.size());
    for (char16_t c : v) {
        be(c, 2);
    }
}

void Emitter::string(std::string_view utf8) {
    for (char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            utf16(toUtf16(utf8));
            return;
        }
    }
    ascii(utf8);
}

void Emitter::uid(std::uint64_t v) {
    startObject();
    const int size = sizeForUnsigned(v);
    byte(static_cast<std::uint8_t>(0x80 | (size - 1)));
    be(v, static_cast<unsigned>(size));
}

void Emitter::array(std::span<const std::uint64_t> refs) {
    beginArray(refs.size());
    for (std::uint64_t r : refs) {
        ref(r);
    }
}

void Emitter::dict(std::span<const std::uint64_t> keys, std::span<const std::uint64_t> values) {
    beginDict(keys.size());
    for (std::uint64_t r : keys) {
        ref(r);
    }
    for (std::uint64_t r : values) {
        ref(r);
    }
}

void Emitter::raw(std::span<const std::uint8_t> bytes) {
    startObject();
    if (!bytes.empty()) {
        std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
    }
}

void Emitter::beginArray(std::uint64_t count) {
    startObject();
    marker(0xA, count);
}

void Emitter::beginDict(std::uint64_t count) {
    startObject();
    marker(0xD, count);
}

void Emitter::ref(std::uint64_t r) {
    be(r, refSize_);
}

std::vector<std::uint8_t> Emitter::finish(std::uint64_t top, unsigned offsetSize) {
    if (offsets_.size() != count_) {
        // The references were sized for the declared count.
        throw std::logic_error("property list: object count differs from the declared one");
    }
    const std::uint64_t tableOffset = len_;
    const unsigned osz =
        offsetSize != 0 ? offsetSize : static_cast<unsigned>(sizeForUnsigned(tableOffset));
    room(offsets_.size() * osz + kTrailerSize);
    len_ = tableOffset;
    for (std::uint32_t off : offsets_) {
        be(off, osz);
    }
    std::memset(room(6), 0, 6);
    byte(static_cast<std::uint8_t>(osz));
    byte(static_cast<std::uint8_t>(refSize_));
    be(offsets_.size(), 8);
    be(top, 8);
    be(tableOffset, 8);
    offsets_.clear();
    offsets_.shrink_to_fit();
    out_.resize(len_);
    return std::move(out_);
}

// ---------------------------------------------------------------------------------------------
// Object table

Object Object::boolean(bool v) {
    Object o;
    o.kind = Kind::Bool;
    o.b = v;
    return o;
}

Object Object::integer(std::int64_t v, int bytes) {
    Object o;
    o.kind = Kind::Int;
    o.i = v;
    o.intBytes = bytes;
    return o;
}

Object Object::real(double v) {
    Object o;
    o.kind = Kind::Real;
    o.d = v;
    return o;
}

Object Object::real32(float v) {
    Object o;
    o.kind = Kind::Real32;
    o.d = v;
    return o;
}

Object Object::date(double v) {
    Object o;
    o.kind = Kind::Date;
    o.d = v;
    return o;
}

Object Object::data(std::string bytes) {
    Object o;
    o.kind = Kind::Data;
    o.s = std::move(bytes);
    return o;
}

Object Object::ascii(std::string v) {
    Object o;
    o.kind = Kind::Ascii;
    o.s = std::move(v);
    return o;
}

Object Object::utf16(std::u16string v) {
    Object o;
    o.kind = Kind::Utf16;
    o.u16 = std::move(v);
    return o;
}

Object Object::string(std::string utf8) {
    Object o;
    o.kind = Kind::String;
    o.s = std::move(utf8);
    return o;
}

Object Object::uid(std::uint64_t v) {
    Object o;
    o.kind = Kind::Uid;
    o.i = static_cast<std::int64_t>(v);
    return o;
}

Object Object::array(std::vector<std::uint64_t> elements) {
    Object o;
    o.kind = Kind::Array;
    o.refs = std::move(elements);
    return o;
}

Object Object::dict(const std::vector<std::uint64_t>& keys,
                    const std::vector<std::uint64_t>& values) {
    Object o;
    o.kind = Kind::Dict;
    o.refs = keys;
    o.refs.insert(o.refs.end(), values.begin(), values.end());
    return o;
}

Object Object::raw(std::string bytes) {
    Object o;
    o.kind = Kind::Raw;
    o.s = std::move(bytes);
    return o;
}

std::vector<std::uint8_t> encode(const std::vector<Object>& objects, std::uint64_t top,
                                 const EncodeOptions& options) {
    Emitter e(objects.size(), 0, options.refSize);
    for (const Object& o : objects) {
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(o.s.data()), o.s.size());
        switch (o.kind) {
        case Object::Kind::Bool:
            e.boolean(o.b);
            break;
        case Object::Kind::Int:
            if (o.intBytes != 0) {
                e.integerBytes(o.i, o.intBytes);
            } else {
                e.integer(o.i);
            }
            break;
        case Object::Kind::Real:
            e.real(o.d);
            break;
        case Object::Kind::Real32:
            e.real32(static_cast<float>(o.d));
            break;
        case Object::Kind::Date:
            e.date(o.d);
            break;
        case Object::Kind::Data:
            e.data(bytes);
            break;
        case Object::Kind::Ascii:
            e.ascii(o.s);
            break;
        case Object::Kind::Utf16:
            e.utf16(o.u16);
            break;
        case Object::Kind::String:
            e.string(o.s);
            break;
        case Object::Kind::Uid:
            e.uid(static_cast<std::uint64_t>(o.i));
            break;
        case Object::Kind::Array:
            e.array(o.refs);
            break;
        case Object::Kind::Dict: {
            const std::size_t half = o.refs.size() / 2;
            e.dict(std::span(o.refs).first(half), std::span(o.refs).subspan(half));
            break;
        }
        case Object::Kind::Raw:
            e.raw(bytes);
            break;
        }
    }
    return e.finish(top, options.offsetSize);
}

} // namespace actionlist::bplist
