#pragma once
// Binary property list ("bplist00") reading and writing.
//
// Reading never trusts the file: `Document::parse` checks the trailer, then walks every object
// reachable from the top object once (explicit stack, no recursion), so that the accessors below
// only ever see objects whose bytes lie inside the object area, whose references are in range and
// whose graph is acyclic and at most `kMaxDepth` deep.
//
// Writing comes in two forms: `Emitter` appends objects one at a time in index order (used by the
// action-list writer, which knows every reference in advance), and `encode` writes a whole object
// table, which tests use to build files of any shape, hostile ones included.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace actionlist::bplist {

inline constexpr std::size_t kMaxDepth = 512;
inline constexpr std::size_t kHeaderSize = 8;
inline constexpr std::size_t kTrailerSize = 32;

// Invalid is what the accessors give for a reference they cannot follow.
enum class Type : std::uint8_t {
    Invalid,
    Bool,
    Int,
    Real,
    Date,
    Data,
    Ascii,
    Utf16,
    Uid,
    Array,
    Dict
};

// An integer as stored: 1, 2 and 4-byte integers are unsigned, 8-byte ones signed, and of a
// 16-byte one only the low 64 bits count, read as unsigned.
struct Integer {
    std::int64_t value = 0;
    bool unsignedAbove63 = false; // value holds the bits of an unsigned number >= 2^63

    bool operator==(const Integer&) const = default;
};

// Smallest byte count among 1, 2, 4 and 8 that holds v.
int sizeForUnsigned(std::uint64_t v);

// Big-endian unsigned integer of 1 to 8 bytes.
inline std::uint64_t readBE(const std::uint8_t* p, unsigned bytes) {
    switch (bytes) {
    case 1:
        return p[0];
    case 2:
        return std::uint64_t{p[0]} << 8 | p[1];
    case 4:
        return std::uint64_t{p[0]} << 24 | std::uint64_t{p[1]} << 16 | std::uint64_t{p[2]} << 8 |
               p[3];
    case 8: {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        return std::endian::native == std::endian::little ? __builtin_bswap64(v) : v;
    }
    default: {
        std::uint64_t v = 0;
        for (unsigned i = 0; i < bytes; ++i) {
            v = (v << 8) | p[i];
        }
        return v;
    }
    }
}

class Document {
public:
    // nullopt when the bytes are not a sound binary property list; `error` then says why.
    static std::optional<Document> parse(std::span<const std::uint8_t> bytes, std::string* error);

    std::uint64_t top() const { return top_; }
    std::uint64_t objectCount() const { return count_; }

    // References held by an array, or by the keys or the values of a dictionary.
    class Refs {
    public:
        Refs() = default;
        std::uint64_t size() const { return count_; }
        std::uint64_t operator[](std::uint64_t i) const {
            return readBE(p_ + i * refSize_, refSize_);
        }

    private:
        friend class Document;
        const std::uint8_t* p_ = nullptr;
        std::uint64_t count_ = 0;
        unsigned refSize_ = 1;
    };

    // The accessors take references reached from the top object (through other accessors); for
    // anything else they give empty or zero results rather than read out of bounds.
    Type type(std::uint64_t ref) const; // from the marker alone
    // Elements of an array, entries of a dictionary, bytes of data, units of a string.
    std::uint64_t count(std::uint64_t ref) const;
    Refs elements(std::uint64_t array) const;
    Refs keys(std::uint64_t dict) const;
    Refs values(std::uint64_t dict) const;
    std::uint64_t element(std::uint64_t array, std::uint64_t index) const;
    // Value of the first entry whose key is a string equal to `key`.
    std::optional<std::uint64_t> find(std::uint64_t dict, std::string_view key) const;

    bool boolean(std::uint64_t ref) const;
    Integer integer(std::uint64_t ref) const;
    double real(std::uint64_t ref) const; // reals of 4 bytes widen exactly; also a date's value
    std::optional<std::uint64_t> uid(std::uint64_t ref) const; // nullopt unless a UID
    std::span<const std::uint8_t> data(std::uint64_t ref) const;
    // ASCII text is given as is; UTF-16 is converted to UTF-8, with a lone surrogate kept as its
    // own three-byte sequence so that distinct strings stay distinct.
    std::string string(std::uint64_t ref) const;
    // The text of a string object without copying ASCII (UTF-16 is converted into `scratch`);
    // nullopt for anything else.
    std::optional<std::string_view> text(std::uint64_t ref, std::string& scratch) const;
    bool stringEquals(std::uint64_t ref, std::string_view text) const;

private:
    struct Object {
        std::uint8_t marker = 0;
        std::uint64_t count = 0; // low nibble or the following count integer
        std::size_t payload = 0; // first byte after marker and count
        std::size_t end = 0;     // one past the last byte
    };

    Document() = default;
    bool offsetOf(std::uint64_t ref, std::size_t& offset) const;
    bool object(std::uint64_t ref, Object& out) const;
    std::uint64_t refAt(std::size_t pos) const;
    bool validate(std::string* error) const;
    bool checkContent(const Object& o) const;

    std::span<const std::uint8_t> bytes_;
    std::size_t tableOffset_ = 0;
    std::uint64_t count_ = 0;
    std::uint64_t top_ = 0;
    unsigned offsetSize_ = 0;
    unsigned refSize_ = 0;
};

// Appends objects in index order. The object count must be known up front: it fixes the size
// of every reference. Offsets and references are sized like Foundation's: the smallest of 1, 2,
// 4 and 8 bytes that holds them.
class Emitter {
public:
    // refSize other than 0 (1 to 8) forces the reference size, for files no writer would make.
    explicit Emitter(std::uint64_t objectCount, std::size_t reserveBytes = 0, unsigned refSize = 0);

    void boolean(bool v);
    void integer(std::int64_t v);                 // smallest of 1, 2, 4 bytes when >= 0, else 8
    void integerBytes(std::int64_t v, int bytes); // exactly 1, 2, 4, 8 or 16 bytes
    void real(double v);                          // always 8 bytes
    void real32(float v);
    void date(double v);
    void data(std::span<const std::uint8_t> v);
    void ascii(std::string_view v); // bytes as given, no check
    void utf16(std::u16string_view v);
    void string(std::string_view utf8); // ASCII when it is, else UTF-16
    void uid(std::uint64_t v);          // smallest of 1, 2, 4, 8 bytes
    void array(std::span<const std::uint64_t> refs);
    void dict(std::span<const std::uint64_t> keys, std::span<const std::uint64_t> values);
    void raw(std::span<const std::uint8_t> bytes); // one object's bytes exactly as given

    // An array or dictionary whose refs follow one by one with ref() (a dictionary's keys, then
    // its values).
    void beginArray(std::uint64_t count);
    void beginDict(std::uint64_t count);
    void ref(std::uint64_t r);

    std::uint64_t written() const { return offsets_.size(); }
    std::size_t bytesWritten() const { return len_; }
    // offsetSize other than 0 (1 to 8) forces the offset size. Throws std::logic_error when
    // the objects written are not the declared count.
    std::vector<std::uint8_t> finish(std::uint64_t top, unsigned offsetSize = 0);

private:
    void startObject();
    void marker(std::uint8_t type, std::uint64_t count);
    // n more bytes at the end.
    std::uint8_t* room(std::size_t n) {
        if (out_.size() - len_ < n) {
            grow(n);
        }
        std::uint8_t* p = out_.data() + len_;
        len_ += n;
        return p;
    }
    void grow(std::size_t n);
    void byte(std::uint8_t b) { *room(1) = b; }
    void be(std::uint64_t v, unsigned bytes);

    std::vector<std::uint8_t> out_; // sized ahead; len_ bytes are used
    std::size_t len_ = 0;
    std::vector<std::uint32_t> offsets_; // files of 4 GB and more are not written
    std::uint64_t count_;
    unsigned refSize_;
};

// A whole object table for `encode`: one entry per object, refs by index.
struct Object {
    enum class Kind : std::uint8_t {
        Bool,
        Int,
        Real,
        Real32,
        Date,
        Data,
        Ascii,
        Utf16,
        String,
        Uid,
        Array,
        Dict,
        Raw
    };
    Kind kind = Kind::Raw;
    bool b = false;
    std::int64_t i = 0;
    int intBytes = 0; // 0: as Foundation writes it
    double d = 0;
    std::string s; // ASCII, UTF-8, data or raw bytes
    std::u16string u16;
    std::vector<std::uint64_t> refs; // array elements, or dict keys followed by values

    static Object boolean(bool v);
    static Object integer(std::int64_t v, int bytes = 0);
    static Object real(double v);
    static Object real32(float v);
    static Object date(double v);
    static Object data(std::string bytes);
    static Object ascii(std::string v);
    static Object utf16(std::u16string v);
    static Object string(std::string utf8);
    static Object uid(std::uint64_t v);
    static Object array(std::vector<std::uint64_t> elements);
    static Object dict(const std::vector<std::uint64_t>& keys,
                       const std::vector<std::uint64_t>& values);
    static Object raw(std::string bytes);
};

struct EncodeOptions {
    unsigned refSize = 0;    // 0: smallest that holds the object count
    unsigned offsetSize = 0; // 0: smallest that holds the offset table's position
};

std::vector<std::uint8_t> encode(const std::vector<Object>& objects, std::uint64_t top,
                                 const EncodeOptions& options = {});

} // namespace actionlist::bplist
