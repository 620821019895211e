#!/usr/bin/python3
"""Writes a recording of full parts with the recorder (bench_recording_load --write) and opens
it, in the same run and on the same cores, with bench_recording_load (one part, then all parts),
DuckDB's read_csv (loaded into a table) and pandas (read_csv + to_datetime).

    /usr/bin/python3 bench/recording_load/compare_engines.py BUILD_DIR --duckdb DIR [--parts N]
        [--runs N] [--folder PATH] [--pandas-parts N]

DuckDB comes from the npm registry into a scratch folder outside the repository:
    mkdir -p /tmp/duck && (cd /tmp/duck && npm install @duckdb/node-api)
pandas is Debian's python3-pandas. Build the benchmark in Release first, for example
    cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build build-release --target bench_recording_load
"""
import argparse
import glob
import json
import os
import re
import resource
import statistics
import subprocess
import sys
import tempfile
import time

DUCKDB_SCRIPT = r"""
const { DuckDBInstance } = require('@duckdb/node-api');
(async () => {
  const files = JSON.parse(process.argv[2]);
  const instance = await DuckDBInstance.create(':memory:', { threads: '2' });
  const connection = await instance.connect();
  const list = '[' + files.map(f => "'" + f.replace(/'/g, "''") + "'").join(',') + ']';
  const begin = process.hrtime.bigint();
  await connection.run(`CREATE TABLE t AS SELECT * FROM read_csv(${list}, delim=';', skip=5, header=false,
      columns={'time':'TIMESTAMP','sample':'DOUBLE','c1':'DOUBLE','c2':'DOUBLE','c3':'DOUBLE','c4':'DOUBLE'},
      timestampformat='%Y-%m-%dT%H:%M:%S.%g')`);
  const ms = Number(process.hrtime.bigint() - begin) / 1e6;
  const rows = (await (await connection.runAndReadAll('SELECT count(*) FROM t')).getRows())[0][0];
  console.log(JSON.stringify({ rows: Number(rows), ms }));
})().catch(e => { console.error(e); process.exit(1); });
"""


def run_ours(bench, first_part, all_parts, runs):
    args = [bench, first_part, "--runs", str(runs)] + (["--all-parts"] if all_parts else [])
    out = subprocess.run(args, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), check=True,
                         capture_output=True, text=True).stdout.strip()
    print(out)
    return dict(part.split("=") for part in out.splitlines()[-1].split())


def run_duckdb(folder, files, runs):
    script = os.path.join(folder, "load.js")
    with open(script, "w") as out:
        out.write(DUCKDB_SCRIPT)
    times, peaks, rows = [], [], 0
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        done = subprocess.run(["node", script, json.dumps(files)], cwd=folder, check=True,
                              capture_output=True, text=True)
        result = json.loads(done.stdout.strip().splitlines()[-1])
        rows = result["rows"]
        times.append(result["ms"])
        peaks.append(max(before, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss) / 1024.0)
    return rows, statistics.median(times), max(peaks)


def run_pandas(files, runs):
    import pandas as pd
    times, rows = [], 0
    for _ in range(runs):
        begin = time.perf_counter()
        frames = [pd.read_csv(f, sep=";", skiprows=5, header=None) for f in files]
        frame = pd.concat(frames) if len(frames) > 1 else frames[0]
        stamps = pd.to_datetime(frame[0], format="%Y-%m-%dT%H:%M:%S.%f")
        times.append((time.perf_counter() - begin) * 1000.0)
        rows = len(stamps)
        del frames, frame, stamps
    return rows, statistics.median(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--duckdb", required=True, help="folder with @duckdb/node-api installed")
    parser.add_argument("--parts", type=int, default=10)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--folder", help="use the recording in this folder instead of writing one")
    parser.add_argument("--pandas-parts", type=int, default=10, help="pandas reads at most this many parts")
    args = parser.parse_args()

    bench = os.path.join(args.build_dir, "bench", "recording_load", "bench_recording_load")
    if not os.path.exists(bench):
        sys.exit("no %s: build the target bench_recording_load first" % bench)
    workdir = None
    folder = args.folder
    if not folder:
        workdir = tempfile.TemporaryDirectory()
        folder = workdir.name
        subprocess.run([bench, "--write", folder, "--parts", str(args.parts)], check=True)
    parts = sorted(glob.glob(os.path.join(folder, "*_part_*.csv")),
                   key=lambda p: int(re.search(r"_part_(\d+)\.csv$", p).group(1)))
    print("%d parts, %d bytes" % (len(parts), sum(os.path.getsize(p) for p in parts)))

    for label, files in (("one part", parts[:1]), ("all parts", parts)):
        print("== %s" % label)
        ours = run_ours(bench, parts[0], len(files) > 1, args.runs)
        duck_rows, duck_ms, duck_rss = run_duckdb(args.duckdb, files, args.runs)
        print("duckdb rows=%d ms=%.0f peak_rss_mb=%.0f" % (duck_rows, duck_ms, duck_rss))
        line = "ours rows=%s ms=%s peak_rss_mb=%s; duckdb %.0f ms" % (ours["rows"], ours["ms"],
                                                                     ours["peak_rss_mb"], duck_ms)
        if len(files) <= args.pandas_parts:
            pandas_rows, pandas_ms = run_pandas(files, args.runs)
            print("pandas rows=%d ms=%.0f" % (pandas_rows, pandas_ms))
            line += "; pandas %.0f ms" % pandas_ms
        print(line)


if __name__ == "__main__":
    main()
