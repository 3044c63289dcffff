#!/usr/bin/env bash
# Regenerates the fuzzer's seed files in corpus/: files from our writer (through
# action-list-tool) and from Python's plistlib, a few of them hostile.
# usage: tests/fuzz/make_seeds.sh path/to/action-list-tool
set -euo pipefail
tool=${1:?usage: make_seeds.sh path/to/action-list-tool}
here=$(cd "$(dirname "$0")" && pwd)
out=$here/corpus
mkdir -p "$out"
"$tool" write "$out/empty-list.plist" </dev/null
printf '1 0 10.5 20.25 0.125\n10 56 -0 1e308 5e-324\n11 56 nan inf -inf\n12 300 1 2 3\n' |
    "$tool" write "$out/four-rows.plist"
python3 "$here/../actionlist/gen_plistlib.py" write "$out/plistlib-rows.plist" >/dev/null
python3 - "$out" <<'PY'
import plistlib, sys
from plistlib import UID
out = sys.argv[1]

def archive(objects, root=UID(1), top_key="root"):
    return plistlib.dumps({"$version": 100000, "$archiver": "NSKeyedArchiver",
                           "$top": {top_key: root}, "$objects": ["$null"] + objects},
                          fmt=plistlib.FMT_BINARY, sort_keys=False)

dict_class = {"$classname": "NSDictionary", "$classes": ["NSDictionary", "NSObject"]}
array_class = {"$classname": "NSMutableArray", "$classes": ["NSMutableArray", "NSArray", "NSObject"]}
seeds = {
    # The list contains itself.
    "cycle.plist": archive([{"NS.keys": [UID(2)], "NS.objects": [UID(3)], "$class": UID(4)},
                            "list", {"NS.objects": [UID(3)], "$class": UID(5)},
                            dict_class, array_class]),
    # The root is an array; then nothing at "root".
    "root-array.plist": archive([{"NS.objects": [], "$class": UID(2)}, array_class]),
    "no-root.plist": archive([{"NS.objects": [], "$class": UID(2)}, array_class], top_key="$0"),
    # A class that is not allowed, inside the list.
    "nsnull.plist": archive([{"NS.keys": [UID(2)], "NS.objects": [UID(3)], "$class": UID(4)},
                             "list", {"NS.objects": [UID(5)], "$class": UID(6)}, dict_class,
                             {"$class": UID(7)}, array_class,
                             {"$classname": "NSNull", "$classes": ["NSNull", "NSObject"]}]),
    # Arrays 40 deep in plain property-list form, and not an archive at all.
    "nested.plist": plistlib.dumps(eval("[" * 40 + "1" + "]" * 40), fmt=plistlib.FMT_BINARY),
    "plain-dict.plist": plistlib.dumps({"list": [1, 2.5, "x", True, b"data"]},
                                       fmt=plistlib.FMT_BINARY),
}
for name, data in seeds.items():
    with open(f"{out}/{name}", "wb") as f:
        f.write(data)
PY
ls -l "$out"
