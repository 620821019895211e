#!/usr/bin/python3
"""Makes a full recording part (51.1 MB, the size at which the recorder starts the next part)
and opens it with bench_recording_load and with pandas, in the same run and on the same core.

    /usr/bin/python3 bench/recording_load/compare_pandas.py BUILD_DIR [--runs N] [--file PATH] [--core C]

Build the benchmark in Release first (a build directory of its own), for example
    cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build build-release --target bench_recording_load
"""
import argparse
import datetime
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time

PART_LIMIT = 51_100_000
HEADER = ("\ufeffSave time: 21.07.2026 16.50.14\nNotes: bench\n\n"
          "Time;Sample;Load [kN];Temp [C];Ch3 [V];Ch4 [mA]\n\n")


def make_recording(path):
    """Rows as the recorder writes them at 1000 samples per second until the part is full."""
    start = datetime.datetime(2026, 7, 21, 16, 50, 14)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(HEADER)
        size = len(HEADER.encode("utf-8"))
        i = 0
        while size <= PART_LIMIT:
            lines = []
            for _ in range(10000):
                t = start + datetime.timedelta(milliseconds=i)
                s = i / 1000.0
                line = "%s.%03d;%.3f;%.4f;%.4f;%.4f;%.4f\n" % (
                    t.strftime("%Y-%m-%dT%H:%M:%S"), t.microsecond // 1000, s,
                    12.5 + 3.0 * math.sin(s * 0.9), 23.0 + 0.01 * (i % 97),
                    -6.0 * math.cos(s * 2.1), 0.6 * math.sin(s * 0.35) - 1.0)
                lines.append(line)
                i += 1
            block = "".join(lines)
            out.write(block)
            size += len(block.encode("utf-8"))
    return i


def run_pandas(path):
    import pandas as pd
    begin = time.perf_counter()
    cpu = time.process_time()
    frame = pd.read_csv(path, sep=";", skiprows=5, header=None)
    times = pd.to_datetime(frame[0], format="%Y-%m-%dT%H:%M:%S.%f")
    elapsed = (time.perf_counter() - begin) * 1000.0
    return len(times), elapsed, (time.process_time() - cpu) * 1000.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--file", help="use this recording instead of making one")
    parser.add_argument("--core", type=int, default=0, help="the one core both run on")
    args = parser.parse_args()

    bench = os.path.join(args.build_dir, "bench", "recording_load", "bench_recording_load")
    if not os.path.exists(bench):
        sys.exit("no %s: build the target bench_recording_load first" % bench)
    workdir = None
    path = args.file
    if not path:
        workdir = tempfile.TemporaryDirectory()
        path = os.path.join(workdir.name, "21.07.2026 16.50.14_Save_part_0.csv")
        rows = make_recording(path)
        print("made %s: %d rows, %d bytes" % (path, rows, os.path.getsize(path)))

    if hasattr(os, "sched_setaffinity"):
        os.sched_setaffinity(0, {args.core})
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    ours = subprocess.run([bench, path, str(args.runs)], env=env, check=True, capture_output=True, text=True)
    print(ours.stdout.strip())
    last = ours.stdout.strip().splitlines()[-1]
    fields = dict(part.split("=") for part in last.split())
    ours_ms = float(fields["ms"])

    pandas_times = []
    for _ in range(args.runs):
        pandas_rows, ms, cpu_ms = run_pandas(path)
        pandas_times.append(ms)
        print("pandas run: %.0f ms (processor time %.0f ms)" % (ms, cpu_ms))
    pandas_ms = statistics.median(pandas_times)
    print("pandas rows=%d ms=%.0f" % (pandas_rows, pandas_ms))
    print("bench_recording_load rows=%s ms=%.0f (%.1fx faster than pandas, one core)"
          % (fields["rows"], ours_ms, pandas_ms / ours_ms if ours_ms > 0 else float("inf")))


if __name__ == "__main__":
    main()
