#!/usr/bin/env python3
"""Prints the closing lines of a test run: each skipped and failed check with its reason, the
fuzzer's line, and last a count of every check as "tests: N passed, N failed, N skipped".

usage: verdict.py [--junit CTEST.xml] [--fuzz LINE --fuzz-status N] [--failed NAME:REASON]...

Every ctest test counts as one check, the fuzz run as one more, and a step that stopped the run
(installing, configuring, building) as one failed check, so that the last line never reads as a
clean run when something went wrong. Exits 1 when any check failed.
"""

import argparse
import re
import sys
import xml.etree.ElementTree as ET

# A GTEST_SKIP() message follows the "file:line: Skipped" line up to the test's SKIPPED line.
SKIP_MESSAGE = re.compile(r"^[^\n]*: Skipped\n(.*?)\n\[  SKIPPED \]", re.M | re.S)

# Where a failed test failed: its first failed assertion, else a sanitizer's report.
FAILURE_AT = re.compile(r"^(?:.*/)?([^/\n]+?):(\d+): Failure$", re.M)
SANITIZER = re.compile(r"(ERROR: \w+Sanitizer: \S+|runtime error: [^\n]*)")


def failure_reason(output, message):
    found = FAILURE_AT.search(output or "")
    if found:
        return f"assertion failed at {found.group(1)}:{found.group(2)}"
    found = SANITIZER.search(output or "")
    if found:
        return found.group(1)
    if message:
        return message
    if "[  FAILED  ]" not in (output or ""):
        return "the test process crashed, hung or was killed (its output is above)"
    return "failed (its output is above)"


def skip_reason(output, fallback):
    found = SKIP_MESSAGE.search(output or "")
    if found and found.group(1).strip():
        return " ".join(line.strip() for line in found.group(1).splitlines() if line.strip())
    return fallback


def read_junit(path):
    """(passed, failed, skipped): names for passed, (name, reason) pairs for the others."""
    passed, failed, skipped = [], [], []
    for case in ET.parse(path).getroot().iter("testcase"):
        name = case.get("name", "?")
        status = case.get("status", "")
        out = case.findtext("system-out") or ""
        if status == "run":
            passed.append(name)
        elif status == "fail":
            node = case.find("failure")
            reason = node.get("message", "") if node is not None else ""
            failed.append((name, failure_reason(out, reason)))
        elif status == "disabled":
            skipped.append((name, "disabled"))
        else:
            node = case.find("skipped")
            message = node.get("message", "") if node is not None else ""
            if message == "Disabled":
                skipped.append((name, "disabled"))
            else:
                skipped.append((name, skip_reason(out, message or "not run")))
    return passed, failed, skipped


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--junit")
    ap.add_argument("--fuzz", help="the fuzz run's summary line")
    ap.add_argument("--fuzz-status", type=int, default=0)
    ap.add_argument("--failed", action="append", default=[], metavar="NAME:REASON")
    args = ap.parse_args()

    passed, failed, skipped = [], [], []
    if args.junit:
        try:
            passed, failed, skipped = read_junit(args.junit)
        except (OSError, ET.ParseError) as e:
            failed.append(("ctest", f"no readable results ({e})"))
    for item in args.failed:
        name, _, reason = item.partition(":")
        failed.append((name, reason or "failed"))
    if args.fuzz is not None:
        if args.fuzz_status == 0:
            passed.append("fuzz")
        else:
            failed.append(("fuzz", "see the fuzz line"))

    for name, reason in skipped:
        print(f"skipped {name}: {reason}")
    for name, reason in failed:
        print(f"FAILED {name}: {reason}")
    if args.fuzz is not None:
        print(args.fuzz)
    line = f"tests: {len(passed)} passed, {len(failed)} failed"
    if skipped:
        line += f", {len(skipped)} skipped"
    print(line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
