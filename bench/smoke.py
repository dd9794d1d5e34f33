#!/usr/bin/env python3
"""The benchmarks' smoke pass: runs every benchmark of hollowquay-bench once, at its smallest size
(of the instances a benchmark registers, the one whose arguments add up to least), and fails when
one reports an error (SkipWithError: its page did not load, its data did not decode) or the run
dies. It checks that the benchmarks still run and time what they claim, not their figures.
    smoke.py <hollowquay-bench> [extra benchmark flags]"""

import json
import os
import subprocess
import sys
import tempfile


# Benchmarks the smoke pass leaves out, each with its reason.
PASSED_OVER = {}


def smallest_instances(names):
    """The first of each benchmark's instances whose numeric arguments add up to least."""
    chosen = {}
    for name in names:
        family = name.split("/", 1)[0]
        size = sum(int(part) for part in name.split("/")[1:] if part.isdigit())
        if family not in chosen or size < chosen[family][0]:
            chosen[family] = (size, name)
    return [name for _, name in chosen.values()]


def literal(name):
    """`name` as a pattern that matches it alone: the benchmark library's expressions take no escape
    of a character that is not special ("\\-" of a page named "learning-loops" is refused)."""
    return "".join("\\" + c if c in ".^$*+?()[]{}|\\" else c for c in name)


def private_env(home):
    """The benchmarks keep their data in folders of their own; anything else they or a program they
    start would write lands under `home`, not in the tester's home."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QV_BENCH_SMOKE="1", HOME=home,
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_STATE_HOME=os.path.join(home, "state"),
               XDG_RUNTIME_DIR=os.path.join(home, "runtime"))
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return env


def main():
    bench = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="qv-bench-smoke-") as scratch:
        listed = subprocess.run([bench, "--benchmark_list_tests=true"], env=private_env(scratch), check=True,
                                capture_output=True, text=True).stdout.split()
        chosen = [name for name in smallest_instances(listed) if name.split("/", 1)[0] not in PASSED_OVER]
        for family, why in PASSED_OVER.items():
            print(f"benchmark passed over: {family}: {why}")
        if not chosen:
            print("no benchmark listed")
            return 1
        # Much of a benchmark's set-up waits (on the stand-in, on timers), so a few processes side
        # by side, each with its own stand-in and folders, finish well before one would.
        shards = max(2, len(os.sched_getaffinity(0)) + 1)
        runs = []
        for shard in range(shards):
            names = chosen[shard::shards]
            if not names:
                continue
            home = os.path.join(scratch, f"shard{shard}")
            out = os.path.join(home, "results.json")
            pattern = "^(" + "|".join(literal(name) for name in names) + ")$"
            log = open(os.path.join(scratch, f"shard{shard}.log"), "w")
            runs.append((subprocess.Popen(
                [bench, "--benchmark_filter=" + pattern, "--benchmark_min_time=0", "--benchmark_out=" + out,
                 "--benchmark_out_format=json"] + sys.argv[2:], env=private_env(home), stdout=log,
                stderr=subprocess.STDOUT), log, out))
        reported = []
        status = 0
        for process, log, out in runs:
            code = process.wait()
            log.close()
            with open(log.name) as text:
                sys.stdout.write(text.read())
            if code != 0:
                print(f"hollowquay-bench ended with status {code}")
                status = 1
            elif os.path.exists(out):
                with open(out) as results:
                    reported += json.load(results).get("benchmarks", [])
    # A benchmark that needs a program this machine lacks ("ffmpeg is not installed") says so and
    # is passed over: the missing program is the machine's, not a fault of the benchmark.
    errors = [row for row in reported if row.get("error_occurred")]
    lacking = [row for row in errors if row.get("error_message", "").endswith(" is not installed")]
    for row in lacking:
        print(f"benchmark passed over: {row['name']}: {row['error_message']}")
    failed = [f"{row['name']}: {row.get('error_message', '')}" for row in errors if row not in lacking]
    missing = sorted(set(chosen) - {row.get("run_name", row["name"]) for row in reported}
                     - {row["name"] for row in reported})
    for line in failed:
        print("benchmark failed: " + line)
    for name in missing:
        print("benchmark did not report: " + name)
    print(f"{len(reported)} of {len(chosen)} benchmarks ran once at their smallest size, {len(failed)} failed")
    return 1 if status or failed or missing else 0


if __name__ == "__main__":
    sys.exit(main())
