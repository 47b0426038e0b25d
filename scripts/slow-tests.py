#!/usr/bin/env python3
"""Writes tests/slow-tests.cmake: the tests that took SECONDS (2) or more in the
last full run of ctest in the build folder (its Testing/Temporary/
CTestCostData.txt), each with its binary, so that they get the label "slow".

    python3 scripts/slow-tests.py [build folder] [seconds]
"""
import json
import pathlib
import subprocess
import sys

root = pathlib.Path(__file__).resolve().parent.parent
build = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "build"
limit = float(sys.argv[2]) if len(sys.argv) > 2 else 2.0

costs = {}
for line in (build / "Testing/Temporary/CTestCostData.txt").read_text().splitlines():
    parts = line.rsplit(" ", 2)
    if len(parts) == 3 and parts[1].isdigit():
        costs[parts[0]] = float(parts[2])

shown = json.loads(subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, check=True,
                                  capture_output=True, text=True).stdout)
binary = {}
for test in shown["tests"]:
    for prop in test.get("properties", []):
        if prop["name"] == "LABELS":
            labels = [l for l in prop["value"] if l != "slow"]
            # Only the discovered tests: the others set their labels themselves.
            if labels and labels[0].startswith("tst_"):
                binary[test["name"]] = labels[0]

slow = sorted((binary[name], name) for name, cost in costs.items() if cost >= limit and name in binary)
lines = [
    "# The tests that take several seconds each (written by scripts/slow-tests.py",
    f"# from a full run: {limit:g} s or more). Besides their binary's label they get",
    "# the label \"slow\", so that \"ctest -LE slow\" is a quick loop. Read by ctest",
    "# after the tests are discovered; a name no longer found is passed over.",
    "set(pantrix_slow_tests",
]
# Quoted: parameterised tests' names carry a "# GetParam() = ..." part.
lines += [f'  {b} "{n}"' for b, n in slow]
lines += [
    ")",
    "list(LENGTH pantrix_slow_tests pantrix_slow_count)",
    "if(pantrix_slow_count GREATER 0)",
    "  math(EXPR pantrix_slow_last \"${pantrix_slow_count} - 1\")",
    "  foreach(i RANGE 0 ${pantrix_slow_last} 2)",
    "    math(EXPR j \"${i} + 1\")",
    "    list(GET pantrix_slow_tests ${i} pantrix_binary)",
    "    list(GET pantrix_slow_tests ${j} pantrix_test)",
    "    set_tests_properties(${pantrix_test} PROPERTIES LABELS \"${pantrix_binary};slow\")",
    "  endforeach()",
    "endif()",
]
(root / "tests/slow-tests.cmake").write_text("\n".join(lines) + "\n")
print(f"{len(slow)} slow tests of {len(costs)}")
