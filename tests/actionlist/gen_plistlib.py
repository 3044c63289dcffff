#!/usr/bin/env python3
"""Action-list files written and read by Python's plistlib, an encoder and decoder of its own.

gen_plistlib.py write OUT  writes a keyed archive to OUT and prints, one per line, the rows a
                           reader must find in it: "actionType key x y delay" (reals in repr).
gen_plistlib.py dump IN    prints the archive's $objects, one line per entry.
"""
import plistlib
import sys
from plistlib import UID


class Archive:
    """$objects built by hand, in whatever order and sharing the caller chooses."""

    def __init__(self):
        self.objects = ["$null"]
        self.classes = {}

    def add(self, value):
        self.objects.append(value)
        return UID(len(self.objects) - 1)

    def reserve(self):
        return self.add(None)

    def set(self, uid, value):
        self.objects[uid.data] = value

    def cls(self, name):
        if name not in self.classes:
            self.classes[name] = self.add({"$classname": name, "$classes": [name, "NSObject"]})
        return self.classes[name]

    def dict(self, pairs, name="NSDictionary"):
        uid = self.reserve()
        keys = [k if isinstance(k, UID) else self.add(k) for k, _ in pairs]
        values = [v for _, v in pairs]
        self.set(uid, {"NS.keys": keys, "NS.objects": values, "$class": self.cls(name)})
        return uid

    def array(self, elements, name="NSArray"):
        uid = self.reserve()
        self.set(uid, {"NS.objects": elements, "$class": self.cls(name)})
        return uid

    def mutable_string(self, text):
        uid = self.reserve()
        self.set(uid, {"NS.string": text, "$class": self.cls("NSMutableString")})
        return uid

    def bytes(self, root):
        return plistlib.dumps({"$version": 100000, "$objects": self.objects,
                               "$archiver": "NSKeyedArchiver", "$top": {"root": root}},
                              fmt=plistlib.FMT_BINARY, sort_keys=False)


def write(path):
    a = Archive()
    root = a.reserve()
    expected = []
    elements = []

    def row(x, y, action_type, key, delay, order=("key", "x", "y", "delay", "actionType"),
            expect=None, name="NSDictionary", extra=()):
        values = {"x": x, "y": y, "actionType": action_type, "key": key, "delay": delay}
        pairs = [(k, a.add(values[k])) for k in order] + list(extra)
        elements.append(a.dict(pairs, name))
        if expect is not None:
            expected.append(expect)

    row(512.5, 384.25, 1, 0, 0.0, expect=(1, 0, 512.5, 384.25, 0.0))
    row(1e-310, 1.7976931348623157e308, 10, 56, 0.125,
        order=("actionType", "delay", "y", "key", "x"), expect=(10, 56, 1e-310,
                                                               1.7976931348623157e308, 0.125))
    row(100, 2 ** 60, 12, 65535, 3, expect=(12, 65535, 100.0, float(2 ** 60), 3.0))
    # 2^64 - 4096 needs plistlib's 16-byte integer; a double holds it exactly.
    row(2 ** 64 - 4096, -7, 4294967295, 1, 0.5,
        expect=(4294967295, 1, 18446744073709547520.0, -7.0, 0.5))
    row(1.0, 2.0, 3.0, 4.0, 5.0, expect=(3, 4, 1.0, 2.0, 5.0), name="NSMutableDictionary")
    row(1.0, 2.0, 1, 70000, 0.0)           # key out of range
    row(1.0, 2.0, -1, 0, 0.0)              # negative action type
    row(1.0, 2.0, 2.5, 0, 0.0)             # action type with a fraction
    row(2 ** 53 + 1, 2.0, 1, 0, 0.0)       # no double holds x
    row(True, 2.0, 1, 0, 0.0)              # a boolean is not a number here
    row(1.0, 2.0, 1, 0, 0.0, order=("x", "y", "actionType", "key"))  # no delay
    row(7.0, 8.0, 2, 0, 9.0, expect=(2, 0, 7.0, 8.0, 9.0),
        extra=[("note", a.add("an entry nobody reads"))])
    shared = a.add(6.5)
    keys = [a.mutable_string(k) for k in ("x", "y", "actionType", "key", "delay")]
    elements.append(a.dict(list(zip(keys, [shared, shared, a.add(5), a.add(11), shared]))))
    expected.append((5, 11, 6.5, 6.5, 6.5))
    elements.append(elements[0])
    expected.append(expected[0])

    lst = a.array(elements, "NSMutableArray")
    a.set(root, {"NS.keys": [a.add("list")], "NS.objects": [lst], "$class": a.cls("NSDictionary")})
    with open(path, "wb") as f:
        f.write(a.bytes(root))
    for t, k, x, y, d in expected:
        print(t, k, repr(float(x)), repr(float(y)), repr(float(d)))


def dump(path):
    with open(path, "rb") as f:
        top = plistlib.load(f)
    uids = lambda refs: ",".join(str(u.data) for u in refs)
    for i, o in enumerate(top["$objects"]):
        if isinstance(o, str):
            line = '"%s"' % o
        elif isinstance(o, bool):
            line = "bool %s" % o
        elif isinstance(o, int):
            line = "int %d" % o
        elif isinstance(o, float):
            line = "real %f" % o
        elif "$classname" in o:
            line = "class " + o["$classname"]
        else:
            line = "C%d" % o["$class"].data
            if "NS.keys" in o:
                line += " keys " + uids(o["NS.keys"])
            line += " objects " + uids(o["NS.objects"])
        print(i, line)


if __name__ == "__main__":
    {"write": write, "dump": dump}[sys.argv[1]](sys.argv[2])
