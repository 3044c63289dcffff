#include "recorder/actionlist/action_list.h"

#include "recorder/actionlist/bplist.h"

#include <array>
#include <bit>
#include <cmath>
#include <unordered_map>

namespace actionlist {

namespace {

using bplist::Document;
using bplist::Type;

constexpr std::int64_t kArchiveVersion = 100000;

// ---------------------------------------------------------------------------------------------
// Reading

// Strings the reader looks for, so that each string object is compared once.
enum KeyId : std::uint8_t { Other, List, X, Y, ActionType, KeyCode, Delay, KeyIdCount };

KeyId keyIdOf(std::string_view text) {
    static constexpr std::pair<std::string_view, KeyId> known[] = {
        {"list", List},   {"x", X},         {"y", Y}, {"actionType", ActionType},
        {"key", KeyCode}, {"delay", Delay},
    };
    for (const auto& [k, id] : known) {
        if (text == k) {
            return id;
        }
    }
    return Other;
}

enum class Kind : std::uint8_t { Unseen, Bool, Int, Real, String, Dict, Array };
enum class ClassKind : std::uint8_t { Unknown, Dict, Array, String, Refused };

struct Failure {
    std::string why;
};

// The entries of an archived object's dictionary that the reader uses (the first of each).
struct Parts {
    std::optional<std::uint64_t> cls, keys, objects, string;
};

// NS.keys and NS.objects of a decoded dictionary or array (absent ones are empty).
struct Members {
    Document::Refs keys, objects;
};

// One archived object per entry of "$objects"; a byte per object (kind, key id, walk state)
// keeps memory proportional to the file.
class Archive {
public:
    explicit Archive(const Document& doc) : doc_(doc) {}

    // Checks the archive's own structure; gives the root's UID, 0 when there is none.
    std::uint64_t open() {
        const std::uint64_t top = doc_.top();
        if (doc_.type(top) != Type::Dict) {
            throw Failure{"top object is not a dictionary"};
        }
        const auto archiver = doc_.find(top, "$archiver");
        if (!archiver || !doc_.stringEquals(*archiver, "NSKeyedArchiver")) {
            throw Failure{"not a keyed archive"};
        }
        const auto version = doc_.find(top, "$version");
        if (!version || doc_.type(*version) != Type::Int ||
            doc_.integer(*version) != bplist::Integer{kArchiveVersion, false}) {
            throw Failure{"unsupported archive version"};
        }
        const auto objects = doc_.find(top, "$objects");
        if (!objects || doc_.type(*objects) != Type::Array || doc_.count(*objects) == 0) {
            throw Failure{"no object table"};
        }
        objects_ = doc_.elements(*objects);
        if (!doc_.stringEquals(objects_[0], "$null")) {
            throw Failure{"object table does not start with $null"};
        }
        const auto topDict = doc_.find(top, "$top");
        if (!topDict || doc_.type(*topDict) != Type::Dict) {
            throw Failure{"no $top"};
        }
        const auto root = doc_.find(*topDict, "root");
        if (!root) {
            return 0;
        }
        const std::uint64_t uid = uidValue(*root);
        nodes_.assign(static_cast<std::size_t>(objects_.size()), 0);
        classes_.assign(static_cast<std::size_t>(objects_.size()), ClassKind::Unknown);
        return uid;
    }

    // Decodes everything reachable from `root` once, without recursion: every object must be of
    // an allowed class and well formed, shared objects are fine, cycles are not. On the way it
    // reads the rows of the root's "list" into `rows`.
    void decodeGraph(std::uint64_t root, std::vector<Row>& rows);

    Kind kind(std::uint64_t uid) const { return static_cast<Kind>(nodes_[uid] & 0x7); }
    KeyId keyId(std::uint64_t uid) const { return static_cast<KeyId>((nodes_[uid] >> 3) & 0x7); }
    std::uint64_t bref(std::uint64_t uid) const { return objects_[uid]; }

    // Of a decoded dictionary or array.
    Members members(std::uint64_t uid) const {
        const Parts p = parts(bref(uid));
        Members m;
        if (p.keys) {
            m.keys = doc_.elements(*p.keys);
        }
        if (p.objects) {
            m.objects = doc_.elements(*p.objects);
        }
        return m;
    }

    // The UID held by a member of NS.keys / NS.objects.
    std::uint64_t memberUid(std::uint64_t ref) const {
        const std::uint64_t uid = uidValue(ref);
        if (uid == 0) {
            throw Failure{"nil inside a collection"};
        }
        return uid;
    }

    const Document& doc() const { return doc_; }

private:
    enum : std::uint8_t { Unseen, OnPath, Done };

    std::uint8_t state(std::uint64_t uid) const { return nodes_[uid] >> 6; }
    void setState(std::uint64_t uid, std::uint8_t s) {
        nodes_[uid] = static_cast<std::uint8_t>((nodes_[uid] & 0x3F) | (s << 6));
    }
    void setKind(std::uint64_t uid, Kind k, KeyId id = Other) {
        nodes_[uid] = static_cast<std::uint8_t>((nodes_[uid] & 0xC0) | (id << 3) |
                                                static_cast<std::uint8_t>(k));
    }

    std::uint64_t uidValue(std::uint64_t ref) const {
        const auto uid = doc_.uid(ref);
        if (!uid) {
            throw Failure{"expected an object reference"};
        }
        if (*uid >= objects_.size()) {
            throw Failure{"object reference out of range"};
        }
        return *uid;
    }

    Parts parts(std::uint64_t dict) const {
        Parts p;
        const Document::Refs keys = doc_.keys(dict);
        const Document::Refs values = doc_.values(dict);
        for (std::uint64_t i = 0; i < keys.size(); ++i) {
            std::optional<std::uint64_t>* slot = nullptr;
            switch (partOf(keys[i])) {
            case PartClass:
                slot = &p.cls;
                break;
            case PartKeys:
                slot = &p.keys;
                break;
            case PartObjects:
                slot = &p.objects;
                break;
            case PartString:
                slot = &p.string;
                break;
            default:
                break;
            }
            if (slot != nullptr && !*slot) {
                *slot = values[i];
            }
        }
        return p;
    }

    enum Part : std::uint8_t { PartOther, PartClass, PartKeys, PartObjects, PartString };

    // Which entry a key names; archivers share these key strings, so the last few answers are
    // kept by reference.
    Part partOf(std::uint64_t key) const {
        for (const auto& [ref, part] : recentParts_) {
            if (ref == key) {
                return part;
            }
        }
        std::string scratch;
        const auto k = doc_.text(key, scratch);
        Part part = PartOther;
        if (k) {
            part = *k == "$class"       ? PartClass
                   : *k == "NS.keys"    ? PartKeys
                   : *k == "NS.objects" ? PartObjects
                   : *k == "NS.string"  ? PartString
                                        : PartOther;
        }
        recentParts_[nextRecent_] = {key, part};
        nextRecent_ = (nextRecent_ + 1) % recentParts_.size();
        return part;
    }

    ClassKind classOf(std::uint64_t uid) {
        ClassKind& cached = classes_[uid];
        if (cached != ClassKind::Unknown) {
            return cached;
        }
        const std::uint64_t desc = bref(uid);
        cached = ClassKind::Refused;
        if (doc_.type(desc) != Type::Dict) {
            throw Failure{"class reference is not a class description"};
        }
        const auto name = doc_.find(desc, "$classname");
        std::string scratch;
        const auto text = name ? doc_.text(*name, scratch) : std::nullopt;
        if (!text) {
            throw Failure{"class description without a name"};
        }
        static constexpr std::pair<std::string_view, ClassKind> allowed[] = {
            {"NSDictionary", ClassKind::Dict}, {"NSMutableDictionary", ClassKind::Dict},
            {"NSArray", ClassKind::Array},     {"NSMutableArray", ClassKind::Array},
            {"NSString", ClassKind::String},   {"NSMutableString", ClassKind::String},
        };
        for (const auto& [n, k] : allowed) {
            if (*text == n) {
                cached = k;
            }
        }
        return cached;
    }

    Document::Refs memberArray(const std::optional<std::uint64_t>& ref) const {
        if (!ref) {
            return {};
        }
        if (doc_.type(*ref) != Type::Array) {
            throw Failure{"collection members are not an array"};
        }
        return doc_.elements(*ref);
    }

    Members decodeNode(std::uint64_t uid) {
        const std::uint64_t ref = bref(uid);
        std::string scratch;
        switch (doc_.type(ref)) {
        case Type::Ascii:
        case Type::Utf16:
            setKind(uid, Kind::String, keyIdOf(*doc_.text(ref, scratch)));
            return {};
        case Type::Int:
            setKind(uid, Kind::Int);
            return {};
        case Type::Real:
            setKind(uid, Kind::Real);
            return {};
        case Type::Bool:
            setKind(uid, Kind::Bool);
            return {};
        case Type::Dict:
            break;
        default:
            throw Failure{"object of a type the archive may not hold"};
        }
        const Parts p = parts(ref);
        if (!p.cls) {
            throw Failure{"object without a class"};
        }
        const std::uint64_t clsUid = uidValue(*p.cls);
        if (clsUid == 0) {
            throw Failure{"object with a nil class"};
        }
        Members m;
        switch (classOf(clsUid)) {
        case ClassKind::Dict:
            m.keys = memberArray(p.keys);
            m.objects = memberArray(p.objects);
            if (m.keys.size() != m.objects.size()) {
                throw Failure{"dictionary with unequal keys and objects"};
            }
            setKind(uid, Kind::Dict);
            return m;
        case ClassKind::Array:
            m.objects = memberArray(p.objects);
            setKind(uid, Kind::Array);
            return m;
        case ClassKind::String: {
            const auto text = p.string ? doc_.text(*p.string, scratch) : std::nullopt;
            if (!text) {
                throw Failure{"string object without text"};
            }
            setKind(uid, Kind::String, keyIdOf(*text));
            return {};
        }
        default:
            throw Failure{"class not allowed"};
        }
    }

    const Document& doc_;
    Document::Refs objects_;
    std::vector<std::uint8_t> nodes_; // bits 0-2 Kind, 3-5 KeyId, 6-7 walk state
    std::vector<ClassKind> classes_;
    mutable std::array<std::pair<std::uint64_t, Part>, 4> recentParts_{{{UINT64_MAX, PartOther},
                                                                        {UINT64_MAX, PartOther},
                                                                        {UINT64_MAX, PartOther},
                                                                        {UINT64_MAX, PartOther}}};
    mutable std::size_t nextRecent_ = 0;
};

// A number as the archive holds it, for the row's field checks.
struct Number {
    bool isReal = false;
    double real = 0;
    bplist::Integer integer;
};

std::optional<Number> numberOf(const Archive& a, std::uint64_t uid) {
    const Kind k = a.kind(uid);
    if (k == Kind::Real) {
        return Number{true, a.doc().real(a.bref(uid)), {}};
    }
    if (k == Kind::Int) {
        return Number{false, 0, a.doc().integer(a.bref(uid))};
    }
    return std::nullopt;
}

// Any real; an integer only when a double holds it exactly.
std::optional<double> asDouble(const Number& n) {
    if (n.isReal) {
        return n.real;
    }
    constexpr double two63 = 9223372036854775808.0;
    if (n.integer.unsignedAbove63) {
        const auto u = static_cast<std::uint64_t>(n.integer.value);
        const auto d = static_cast<double>(u);
        if (d >= 2 * two63 || static_cast<std::uint64_t>(d) != u) {
            return std::nullopt;
        }
        return d;
    }
    const auto d = static_cast<double>(n.integer.value);
    if (d >= two63 || static_cast<std::int64_t>(d) != n.integer.value) {
        return std::nullopt;
    }
    return d;
}

// An integral value in [0, max]; a real counts when it is exactly integral.
std::optional<std::uint64_t> asUnsigned(const Number& n, std::uint64_t max) {
    if (n.isReal) {
        if (!(n.real >= 0 && n.real <= static_cast<double>(max)) || std::trunc(n.real) != n.real) {
            return std::nullopt;
        }
        return static_cast<std::uint64_t>(n.real);
    }
    if (n.integer.unsignedAbove63 || n.integer.value < 0 ||
        static_cast<std::uint64_t>(n.integer.value) > max) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(n.integer.value);
}

// The members of a dictionary whose keys are all strings, by key id (later entries win, as when
// a dictionary is built from its keys and objects in order); nullopt for anything else.
using Entries = std::array<std::uint64_t, KeyIdCount>;

// The members of a decoded dictionary whose keys are all strings, by key id (later entries win,
// as when a dictionary is built from its keys and objects in order); nullopt for anything else.
std::optional<Entries> stringKeyedEntries(const Archive& a, std::uint64_t uid) {
    if (a.kind(uid) != Kind::Dict) {
        return std::nullopt;
    }
    const Members m = a.members(uid);
    Entries entry{};
    for (std::uint64_t i = 0; i < m.keys.size(); ++i) {
        const std::uint64_t key = a.memberUid(m.keys[i]);
        if (a.kind(key) != Kind::String) {
            return std::nullopt;
        }
        entry[a.keyId(key)] = a.memberUid(m.objects[i]);
    }
    return entry;
}

std::optional<Row> rowOf(const Archive& a, const Entries& entry) {
    auto field = [&](KeyId id) { return entry[id] != 0 ? numberOf(a, entry[id]) : std::nullopt; };
    const auto x = field(X);
    const auto y = field(Y);
    const auto actionType = field(ActionType);
    const auto key = field(KeyCode);
    const auto delay = field(Delay);
    if (!x || !y || !actionType || !key || !delay) {
        return std::nullopt;
    }
    const auto xv = asDouble(*x);
    const auto yv = asDouble(*y);
    const auto typeValue = asUnsigned(*actionType, 0xFFFFFFFFu);
    const auto keyValue = asUnsigned(*key, 0xFFFF);
    const auto delayValue = asDouble(*delay);
    if (!xv || !yv || !typeValue || !keyValue || !delayValue) {
        return std::nullopt;
    }
    return Row{static_cast<std::uint32_t>(*typeValue), static_cast<std::uint16_t>(*keyValue), *xv,
               *yv, *delayValue};
}

void addRow(const Archive& a, const std::optional<Entries>& entries, std::vector<Row>& rows) {
    if (entries) {
        if (auto row = rowOf(a, *entries)) {
            rows.push_back(*row);
        }
    }
}

void Archive::decodeGraph(std::uint64_t root, std::vector<Row>& rows) {
    // A row's entries are noted while its members are decoded, for dictionaries of up to this
    // many entries; larger ones are looked at again when done.
    constexpr std::size_t kNoted = 16;
    struct Frame {
        std::uint64_t uid;
        std::uint64_t next;
        Members m;
        bool row = false; // an element of the list
        bool stringKeys = true;
        std::array<KeyId, kNoted> keyIds{};
        Entries entry{};
    };
    std::uint64_t list = 0; // known once the root's keys are decoded
    std::vector<Frame> stack;
    auto visit = [&](std::uint64_t uid, bool element) {
        if (state(uid) == Done) {
            if (element) {
                addRow(*this, stringKeyedEntries(*this, uid), rows);
            }
            return;
        }
        if (state(uid) == OnPath) {
            throw Failure{"reference cycle"};
        }
        const Members m = decodeNode(uid);
        const Kind k = kind(uid);
        if (k != Kind::Dict && k != Kind::Array) {
            setState(uid, Done);
            return;
        }
        if (stack.size() >= bplist::kMaxDepth) {
            throw Failure{"archive nested too deeply"};
        }
        setState(uid, OnPath);
        if (uid == list) {
            rows.reserve(static_cast<std::size_t>(m.objects.size()));
        }
        stack.push_back({uid, 0, m});
        stack.back().row = element && k == Kind::Dict;
    };
    visit(root, false);
    while (!stack.empty()) {
        const std::size_t top = stack.size() - 1;
        Frame& f = stack.back();
        const std::uint64_t nk = f.m.keys.size();
        if (f.next == nk + f.m.objects.size()) {
            setState(f.uid, Done);
            if (f.row && f.stringKeys) {
                addRow(*this,
                       nk <= kNoted ? std::optional(f.entry) : stringKeyedEntries(*this, f.uid),
                       rows);
            }
            stack.pop_back();
            continue;
        }
        if (f.uid == root && f.next == nk) {
            // The root's keys are decoded: its list is the value of the last "list" key.
            for (std::uint64_t j = 0; j < nk; ++j) {
                const std::uint64_t key = memberUid(f.m.keys[j]);
                if (kind(key) != Kind::String) {
                    list = 0;
                    break;
                }
                if (keyId(key) == List) {
                    list = memberUid(f.m.objects[j]);
                }
            }
        }
        const std::uint64_t i = f.next++;
        const std::uint64_t child = memberUid(i < nk ? f.m.keys[i] : f.m.objects[i - nk]);
        visit(child, list != 0 && f.uid == list);
        Frame& parent = stack[top];
        if (!parent.row) {
            continue;
        }
        if (i < nk) {
            if (kind(child) != Kind::String) {
                parent.stringKeys = false;
            } else if (i < kNoted) {
                parent.keyIds[i] = keyId(child);
            }
        } else if (i - nk < kNoted) {
            parent.entry[parent.keyIds[i - nk]] = child;
        }
    }
}

ReadResult alertResult(const char* alert, std::string detail = {}) {
    ReadResult r;
    r.alert = alert;
    r.detail = std::move(detail);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Writing

// Integers are shared by value (Foundation shares small numbers); reals are not.
class IntUids {
public:
    IntUids() : small_(0x10000, 0) {}
    std::uint32_t& operator[](std::uint32_t v) { return v < small_.size() ? small_[v] : large_[v]; }

private:
    std::vector<std::uint32_t> small_;
    std::unordered_map<std::uint32_t, std::uint32_t> large_;
};

struct RowPlan {
    std::uint32_t dict;
    std::array<std::uint32_t, 5> values; // key, x, y, delay, actionType
    std::uint8_t emit;                   // bit i: the number values[i] is written with this row
    std::uint8_t newUids;                // bit i: the first UID object naming values[i]
};

constexpr const char* kRowKeys[5] = {"key", "x", "y", "delay", "actionType"};

// Objects 0..10 of the file: the archive's dictionary, its four keys, $version, $archiver, $top
// with its key and UID 1, and $objects; then "$null" (11) and the root dictionary (12), whose
// keys "NS.keys", "NS.objects", "$class" are 13..15, then its parts: [UID 2], UID 2, [UID 3],
// UID 3, UID of the dictionary class (16..20), then "list" (21) and the list's array (22).
constexpr std::uint64_t kNsKeys = 13, kNsObjects = 14, kNsClass = 15, kDictClassUidObject = 20;
constexpr std::uint64_t kListArray = 22;

// Where everything goes. Archive UIDs go in the order Foundation's archiver gives them: an
// object before its contents, keys before values, a class after the first object that uses it.
// Property-list objects are numbered depth first from the top, as Foundation's writer does: each
// archived object in $objects order, followed by the parts it alone owns. Every reference to the
// same UID goes to the first UID object naming it (Foundation also writes the later copies,
// which nothing refers to; they are left out).
struct ArchivePlan {
    std::vector<std::uint32_t> bref;      // archive UID -> its object's index: the objects table
    std::vector<std::uint32_t> uidObject; // archive UID -> index of the UID object naming it
    std::vector<RowPlan> rows;
    std::array<std::uint32_t, 5> keyUids{}; // in kRowKeys order
    std::uint32_t dictClass = 0;
    std::uint32_t arrayClass = 0;
    std::uint64_t objectCount = 0;

    std::uint32_t newUid() {
        bref.push_back(0);
        uidObject.push_back(0);
        return static_cast<std::uint32_t>(bref.size() - 1);
    }
};

ArchivePlan planArchive(const std::vector<Row>& rows) {
    const std::size_t rowCount = rows.size();
    ArchivePlan plan;
    std::vector<std::uint32_t>& bref = plan.bref;
    std::vector<std::uint32_t>& uidObject = plan.uidObject;
    bref.reserve(rowCount * 4 + 16);
    uidObject.reserve(rowCount * 4 + 16);
    for (int i = 0; i < 4; ++i) {
        plan.newUid();
    }
    bref[0] = 11;
    bref[1] = 12;
    bref[2] = 21;
    bref[3] = kListArray;
    uidObject[1] = 9;
    uidObject[2] = 17;
    uidObject[3] = 19;
    // The array: itself, [UID of each row], those UIDs, UID of the array class.
    std::uint64_t next = kListArray + 3 + rowCount;

    IntUids ints;
    plan.rows.resize(rowCount);
    for (std::size_t r = 0; r < rowCount; ++r) {
        RowPlan& p = plan.rows[r];
        const Row& row = rows[r];
        p.dict = plan.newUid();
        uidObject[p.dict] = static_cast<std::uint32_t>(kListArray + 2 + r);
        if (r == 0) {
            for (auto& k : plan.keyUids) {
                k = plan.newUid();
            }
        }
        p.emit = 0;
        p.newUids = 0;
        const std::uint32_t integers[2] = {row.key, row.actionType};
        for (int v = 0; v < 5; ++v) {
            if (v == 0 || v == 4) {
                std::uint32_t& uid = ints[integers[v == 0 ? 0 : 1]];
                if (uid == 0) {
                    uid = plan.newUid();
                    p.emit |= 1u << v;
                }
                p.values[v] = uid;
            } else {
                p.values[v] = plan.newUid();
                p.emit |= 1u << v;
            }
        }
        if (r == 0) {
            plan.dictClass = plan.newUid();
            uidObject[plan.dictClass] = kDictClassUidObject;
        }

        // The row: itself, [key UIDs], the key UIDs the first time, [value UIDs], the value UIDs
        // not named before; its class UID is the root's.
        bref[p.dict] = static_cast<std::uint32_t>(next);
        next += 2;
        if (r == 0) {
            for (std::uint32_t k : plan.keyUids) {
                uidObject[k] = static_cast<std::uint32_t>(next++);
            }
        }
        ++next;
        for (int v = 0; v < 5; ++v) {
            if (uidObject[p.values[v]] == 0) {
                uidObject[p.values[v]] = static_cast<std::uint32_t>(next++);
                p.newUids |= 1u << v;
            }
        }
        // Then the archived objects the row brought: its keys the first time, its new numbers.
        if (r == 0) {
            for (std::uint32_t k : plan.keyUids) {
                bref[k] = static_cast<std::uint32_t>(next++);
            }
        }
        for (int v = 0; v < 5; ++v) {
            if ((p.emit & (1u << v)) == 0) {
                continue;
            }
            if (v == 4 && row.actionType == kArchiveVersion) {
                // Equal to $version: the property list shares that object.
                bref[p.values[v]] = 5;
                p.emit &= static_cast<std::uint8_t>(~(1u << v));
            } else {
                bref[p.values[v]] = static_cast<std::uint32_t>(next++);
            }
        }
        if (r == 0) {
            bref[plan.dictClass] = static_cast<std::uint32_t>(next);
            next += 6; // the first class description brings "$classname", "$classes", "NSObject"
        }
    }
    plan.arrayClass = plan.newUid();
    uidObject[plan.arrayClass] = static_cast<std::uint32_t>(kListArray + 2 + rowCount);
    bref[plan.arrayClass] = static_cast<std::uint32_t>(next);
    next += rowCount > 0 ? 3 : 6;
    if (rowCount == 0) {
        plan.dictClass = plan.newUid();
        uidObject[plan.dictClass] = kDictClassUidObject;
        bref[plan.dictClass] = static_cast<std::uint32_t>(next);
        next += 3;
    }
    plan.objectCount = next;
    return plan;
}

// An upper bound for the file's bytes, so that the buffer is not grown (and copied) on the way.
std::size_t sizeBound(const ArchivePlan& plan) {
    const std::uint64_t uidCount = plan.bref.size();
    const unsigned refSize = static_cast<unsigned>(bplist::sizeForUnsigned(plan.objectCount));
    const unsigned uidSize = static_cast<unsigned>(bplist::sizeForUnsigned(uidCount));
    const unsigned offsetSize = plan.objectCount * 64 < 0xFFFFFFFFu ? 4 : 8;
    return 512 + uidCount * refSize + plan.objectCount * offsetSize +
           plan.rows.size() * (40 + 17 * refSize + 6 * (1 + uidSize));
}

// Objects 0..10: the archive's own dictionary, ending in $objects, the objects table.
void writeArchiveHeader(bplist::Emitter& e, const ArchivePlan& plan) {
    const std::uint64_t topKeys[] = {1, 2, 3, 4};
    const std::uint64_t topValues[] = {5, 6, 7, 10};
    e.dict(topKeys, topValues);
    e.ascii("$version");
    e.ascii("$archiver");
    e.ascii("$top");
    e.ascii("$objects");
    e.integer(kArchiveVersion);
    e.ascii("NSKeyedArchiver");
    const std::uint64_t rootKey[] = {8};
    const std::uint64_t rootValue[] = {9};
    e.dict(rootKey, rootValue);
    e.ascii("root");
    e.uid(1);
    e.beginArray(plan.bref.size());
    for (std::uint32_t b : plan.bref) {
        e.ref(b);
    }
}

// Objects 11..: "$null", the root dictionary {list: the array} and the array of rows.
void writeRootAndList(bplist::Emitter& e, const ArchivePlan& plan) {
    const std::size_t rowCount = plan.rows.size();
    e.ascii("$null");
    const std::uint64_t dictKeys[] = {kNsKeys, kNsObjects, kNsClass};
    const std::uint64_t rootParts[] = {16, 18, kDictClassUidObject};
    e.dict(dictKeys, rootParts);
    e.ascii("NS.keys");
    e.ascii("NS.objects");
    e.ascii("$class");
    const std::uint64_t listKeyUid[] = {17};
    e.array(listKeyUid);
    e.uid(2);
    const std::uint64_t listUid[] = {19};
    e.array(listUid);
    e.uid(3);
    e.uid(plan.dictClass);
    e.ascii("list");

    const std::uint64_t arrayKeys[] = {kNsObjects, kNsClass};
    const std::uint64_t arrayParts[] = {kListArray + 1, kListArray + 2 + rowCount};
    e.dict(arrayKeys, arrayParts);
    e.beginArray(rowCount);
    for (std::size_t r = 0; r < rowCount; ++r) {
        e.ref(kListArray + 2 + r);
    }
    for (const RowPlan& p : plan.rows) {
        e.uid(p.dict);
    }
    e.uid(plan.arrayClass);
}

// Class descriptions; the first brings the keys "$classname", "$classes" and "NSObject", which
// the later ones share.
class ClassWriter {
public:
    explicit ClassWriter(bplist::Emitter& e) : e_(e) {}

    void write(const char* name) {
        const std::uint64_t c = e_.written();
        if (classKeys_[0] == 0) {
            classKeys_[0] = c + 1;
            classKeys_[1] = c + 2;
            const std::uint64_t parts[] = {c + 3, c + 4};
            e_.dict(classKeys_, parts);
            e_.ascii("$classname");
            e_.ascii("$classes");
            e_.ascii(name);
            nsObject_ = c + 5;
            const std::uint64_t classes[] = {c + 3, nsObject_};
            e_.array(classes);
            e_.ascii("NSObject");
        } else {
            const std::uint64_t parts[] = {c + 1, c + 2};
            e_.dict(classKeys_, parts);
            e_.ascii(name);
            const std::uint64_t classes[] = {c + 1, nsObject_};
            e_.array(classes);
        }
    }

private:
    bplist::Emitter& e_;
    std::uint64_t classKeys_[2] = {0, 0}; // "$classname", "$classes"
    std::uint64_t nsObject_ = 0;
};

// One row's dictionary and the objects it brings, as planned; the first row also brings the
// row keys and the dictionary class.
void writeRow(bplist::Emitter& e, const ArchivePlan& plan, std::size_t r, const Row& row,
              ClassWriter& classes) {
    const RowPlan& p = plan.rows[r];
    const std::uint64_t d = plan.bref[p.dict];
    const std::uint64_t dictKeys[] = {kNsKeys, kNsObjects, kNsClass};
    const std::uint64_t parts[] = {d + 1, d + (r == 0 ? 7 : 2), kDictClassUidObject};
    e.dict(dictKeys, parts);
    e.beginArray(5);
    for (std::uint32_t k : plan.keyUids) {
        e.ref(plan.uidObject[k]);
    }
    if (r == 0) {
        for (std::uint32_t k : plan.keyUids) {
            e.uid(k);
        }
    }
    e.beginArray(5);
    for (std::uint32_t v : p.values) {
        e.ref(plan.uidObject[v]);
    }
    for (int v = 0; v < 5; ++v) {
        if ((p.newUids & (1u << v)) != 0) {
            e.uid(p.values[v]);
        }
    }
    if (r == 0) {
        for (const char* k : kRowKeys) {
            e.ascii(k);
        }
    }
    const double reals[5] = {0, row.x, row.y, row.delay, 0};
    for (int v = 0; v < 5; ++v) {
        if ((p.emit & (1u << v)) == 0) {
            continue;
        }
        if (v == 0) {
            e.integer(row.key);
        } else if (v == 4) {
            e.integer(row.actionType);
        } else {
            e.real(reals[v]);
        }
    }
    if (r == 0) {
        classes.write("NSDictionary");
    }
}

} // namespace

ReadResult decodeActionList(std::span<const std::uint8_t> bytes) {
    std::string why;
    const auto doc = Document::parse(bytes, &why);
    if (!doc) {
        return alertResult(kDecodeError, why);
    }
    Archive archive(*doc);
    ReadResult result;
    try {
        const std::uint64_t root = archive.open();
        if (root == 0) {
            return alertResult(kFileNotExist, "no top-level object");
        }
        archive.decodeGraph(root, result.rows);
        const auto rootEntries = stringKeyedEntries(archive, root);
        if (!rootEntries) {
            return alertResult(kFileNotExist, "top-level object is not a dictionary");
        }
        const std::uint64_t list = (*rootEntries)[List];
        if (list == 0 || archive.kind(list) != Kind::Array) {
            return alertResult(kUncorrectContent);
        }
    } catch (const Failure& f) {
        return alertResult(kDecodeError, f.why);
    }
    return result;
}

std::vector<std::uint8_t> encodeActionList(const std::vector<Row>& rows) {
    const ArchivePlan plan = planArchive(rows);
    bplist::Emitter e(plan.objectCount, sizeBound(plan));
    writeArchiveHeader(e, plan);
    writeRootAndList(e, plan);
    ClassWriter classes(e);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        writeRow(e, plan, r, rows[r], classes);
    }
    classes.write("NSArray");
    if (rows.empty()) {
        classes.write("NSDictionary");
    }
    // The offset table and the trailer.
    return e.finish(0);
}

} // namespace actionlist
