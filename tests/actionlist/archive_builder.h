#pragma once
// Builds keyed archives object by object, including ones no archiver would write, on top of the
// property-list object table writer.

#include "recorder/actionlist/action_list.h"
#include "recorder/actionlist/bplist.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace actionlist::testing {

using bplist::Object;
using Uid = std::uint64_t;
using Bytes = std::vector<std::uint8_t>;

struct Uids {
    std::vector<Uid> list;
};
struct Names {
    std::vector<std::string> list;
};
struct Values {
    std::vector<Object> list;
};
// One entry of an archived object's dictionary: a UID, an array of UIDs, an array of strings,
// an array of other values or any single property-list value.
struct Field {
    std::string key;
    std::variant<Uid, Uids, Names, Values, Object> value;
};

class ArchiveBuilder {
public:
    ArchiveBuilder() { add(Object::ascii("$null")); }

    Uid next() const { return entries_.size(); }

    Uid add(Object inlineValue) {
        entries_.emplace_back(std::in_place_type<Object>, std::move(inlineValue));
        return entries_.size() - 1;
    }
    Uid object(std::vector<Field> fields) {
        entries_.emplace_back(std::in_place_type<std::vector<Field>>, std::move(fields));
        return entries_.size() - 1;
    }
    // Placeholder for an object whose members refer to it; fill with `set`.
    Uid reserve() { return add(Object::ascii("placeholder")); }
    void set(Uid uid, std::vector<Field> fields) { entries_[uid] = std::move(fields); }
    void set(Uid uid, Object inlineValue) { entries_[uid] = std::move(inlineValue); }

    Uid str(std::string s) { return add(Object::string(std::move(s))); }
    Uid integer(std::int64_t v, int bytes = 0) { return add(Object::integer(v, bytes)); }
    Uid real(double v) { return add(Object::real(v)); }

    Uid cls(const std::string& name) {
        auto [it, added] = classes_.try_emplace(name, 0);
        if (added) {
            it->second = object(
                {{"$classname", Object::string(name)}, {"$classes", Names{{name, "NSObject"}}}});
        }
        return it->second;
    }
    // Collections take their UID before their class and keys, as an archiver gives them.
    Uid dict(std::vector<Uid> keys, std::vector<Uid> values,
             const std::string& className = "NSDictionary") {
        const Uid u = reserve();
        const Uid c = cls(className);
        set(u, {{"NS.keys", Uids{std::move(keys)}},
                {"NS.objects", Uids{std::move(values)}},
                {"$class", c}});
        return u;
    }
    Uid array(std::vector<Uid> elements, const std::string& className = "NSArray") {
        const Uid u = reserve();
        const Uid c = cls(className);
        set(u, {{"NS.objects", Uids{std::move(elements)}}, {"$class", c}});
        return u;
    }
    Uid mutableString(std::string text) {
        const Uid u = reserve();
        const Uid c = cls("NSMutableString");
        set(u, {{"NS.string", Object::string(std::move(text))}, {"$class", c}});
        return u;
    }
    // A dictionary with fresh string keys.
    Uid dictOf(const std::vector<std::pair<std::string, Uid>>& entries,
               const std::string& className = "NSDictionary") {
        const Uid u = reserve();
        std::vector<Uid> keys, values;
        for (const auto& [k, v] : entries) {
            keys.push_back(str(k));
            values.push_back(v);
        }
        const Uid c = cls(className);
        set(u, {{"NS.keys", Uids{keys}}, {"NS.objects", Uids{values}}, {"$class", c}});
        return u;
    }
    Uid row(Object x, Object y, Object actionType, Object key, Object delay) {
        return dictOf({{"key", add(std::move(key))},
                       {"x", add(std::move(x))},
                       {"y", add(std::move(y))},
                       {"delay", add(std::move(delay))},
                       {"actionType", add(std::move(actionType))}});
    }

    // The archive's own dictionary; set a member to nullopt to leave the entry out.
    std::optional<Object> archiver = Object::string("NSKeyedArchiver");
    std::optional<Object> version = Object::integer(100000);
    std::string rootKey = "root";
    std::optional<Object> root = Object::uid(1);
    bool withTop = true;
    std::optional<Object> objectsOverride; // replaces the $objects array when set

    Bytes bytes() const {
        std::vector<Object> t(1);
        auto push = [&](Object o) {
            t.push_back(std::move(o));
            return static_cast<std::uint64_t>(t.size() - 1);
        };
        auto names = [&](const Names& n) {
            std::vector<std::uint64_t> refs;
            for (const auto& s : n.list) {
                refs.push_back(push(Object::string(s)));
            }
            return Object::array(refs);
        };
        auto plainArray = [&](const Values& v) {
            std::vector<std::uint64_t> refs;
            for (const Object& o : v.list) {
                refs.push_back(push(o));
            }
            return Object::array(refs);
        };
        auto uids = [&](const Uids& u) {
            std::vector<std::uint64_t> refs;
            for (Uid v : u.list) {
                refs.push_back(push(Object::uid(v)));
            }
            return Object::array(refs);
        };
        std::vector<std::uint64_t> objectRefs;
        for (const auto& e : entries_) {
            if (const auto* o = std::get_if<Object>(&e)) {
                objectRefs.push_back(push(*o));
                continue;
            }
            std::vector<std::uint64_t> keys, values;
            for (const Field& f : std::get<std::vector<Field>>(e)) {
                keys.push_back(push(Object::string(f.key)));
                if (const auto* u = std::get_if<Uid>(&f.value)) {
                    values.push_back(push(Object::uid(*u)));
                } else if (const auto* us = std::get_if<Uids>(&f.value)) {
                    values.push_back(push(uids(*us)));
                } else if (const auto* ns = std::get_if<Names>(&f.value)) {
                    values.push_back(push(names(*ns)));
                } else if (const auto* vs = std::get_if<Values>(&f.value)) {
                    values.push_back(push(plainArray(*vs)));
                } else {
                    values.push_back(push(std::get<Object>(f.value)));
                }
            }
            objectRefs.push_back(push(Object::dict(keys, values)));
        }
        std::vector<std::uint64_t> keys, values;
        auto entry = [&](const char* k, Object v) {
            keys.push_back(push(Object::string(k)));
            values.push_back(push(std::move(v)));
        };
        if (archiver) {
            entry("$archiver", *archiver);
        }
        if (version) {
            entry("$version", *version);
        }
        if (withTop) {
            std::vector<std::uint64_t> tk, tv;
            if (root) {
                tk.push_back(push(Object::string(rootKey)));
                tv.push_back(push(*root));
            }
            entry("$top", Object::dict(tk, tv));
        }
        entry("$objects", objectsOverride ? *objectsOverride : Object::array(objectRefs));
        t[0] = Object::dict(keys, values);
        return bplist::encode(t, 0);
    }

private:
    std::vector<std::variant<Object, std::vector<Field>>> entries_;
    std::map<std::string, Uid> classes_;
};

// An archive whose root dictionary holds "list" with the given elements; `build` adds the
// elements and gives their UIDs.
template <class F> Bytes listArchive(F build, const std::string& listClass = "NSArray") {
    ArchiveBuilder a;
    const Uid root = a.reserve();
    const Uid listKey = a.str("list");
    const std::vector<Uid> elements = build(a);
    const Uid list = a.array(elements, listClass);
    const Uid c = a.cls("NSDictionary");
    a.set(root, {{"NS.keys", Uids{{listKey}}}, {"NS.objects", Uids{{list}}}, {"$class", c}});
    return a.bytes();
}

// $objects, one line per entry: strings quoted, numbers with their value, collections with
// their class UID and members.
inline std::vector<std::string> archiveListing(const Bytes& bytes) {
    const auto doc = bplist::Document::parse(bytes, nullptr);
    if (!doc) {
        return {};
    }
    const std::uint64_t objects = *doc->find(doc->top(), "$objects");
    std::vector<std::string> out;
    auto uids = [&](std::uint64_t array) {
        std::string s;
        for (std::uint64_t i = 0; i < doc->count(array); ++i) {
            s += (i ? "," : "") + std::to_string(*doc->uid(doc->element(array, i)));
        }
        return s;
    };
    for (std::uint64_t i = 0; i < doc->count(objects); ++i) {
        const std::uint64_t r = doc->element(objects, i);
        std::string line;
        switch (doc->type(r)) {
        case bplist::Type::Ascii:
        case bplist::Type::Utf16:
            line = '"' + doc->string(r) + '"';
            break;
        case bplist::Type::Int:
            line = "int " + std::to_string(doc->integer(r).value);
            break;
        case bplist::Type::Real:
            line = "real " + std::to_string(doc->real(r));
            break;
        case bplist::Type::Dict:
            if (auto name = doc->find(r, "$classname")) {
                line = "class " + doc->string(*name);
                break;
            }
            line = "C" + std::to_string(*doc->uid(*doc->find(r, "$class")));
            if (auto k = doc->find(r, "NS.keys")) {
                line += " keys " + uids(*k);
            }
            line += " objects " + uids(*doc->find(r, "NS.objects"));
            break;
        default:
            line = "?";
        }
        out.push_back(std::to_string(i) + " " + line);
    }
    return out;
}

inline bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

inline bool sameRow(const Row& a, const Row& b) {
    return a.actionType == b.actionType && a.key == b.key && sameBits(a.x, b.x) &&
           sameBits(a.y, b.y) && sameBits(a.delay, b.delay);
}

} // namespace actionlist::testing
