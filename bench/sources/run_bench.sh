#!/usr/bin/env bash
# Elevation-source benchmarks, run by hand (never by ctest):
#
#   bench/sources/run_bench.sh [DATA_DIR] [rounds]
#   BASELINE_BIN=/path/to/an/older/build/bin bench/sources/run_bench.sh ...
#
# Makes the test data in DATA_DIR (default /tmp/orogena-bench) on first use, then in one run:
# the readers alone (bench_sources: a 1 x 1 degree area, a whole tile against a plain read
# plus byte swap of it, the 140 mesh files of the default GSI area), and the whole process.
#
# Whole process: the batch host importing the default area at 50 x 50 from the tile, as a user
# runs it (both 16 MiB preview files in the working directory, which the map canvas needs) and
# without them, against gdalwarp averaging the same tile into the same 50 x 50 grid (GDAL reads
# the tile as EHdr through an .HDR written beside a link to it); beside them the floors of any
# process start, /bin/true and a plain C++ program, and `modeler --help`. The commands take
# turns round by round, so that a busy machine slows them alike; figures are medians of wall
# times, and the ratios that matter are taken within this one run. With BASELINE_BIN the same
# host commands of that build run in the same turns, for a before and after.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
data=${1:-/tmp/orogena-bench}
rounds=${2:-15}
bin="$root/build/bin"
cmake --build "$root/build" -j2 --target bench_sources bench_plain_program modeler orogena >/dev/null

"$bin/bench_sources" "$data" "$rounds"

# ---- GDAL's copy of the tile --------------------------------------------------------------
mkdir -p "$data/gdal" "$data/empty" "$data/previews"
ln -f "$data/dem/E140N40.DEM" "$data/gdal/E140N40.DEM"
cat >"$data/gdal/E140N40.HDR" <<'HDR'
BYTEORDER M
LAYOUT BIL
NROWS 6000
NCOLS 4800
NBANDS 1
NBITS 16
PIXELTYPE SIGNEDINT
BANDROWBYTES 9600
TOTALROWBYTES 9600
BANDGAPBYTES 0
NODATA -9999
ULXMAP 140.00416666666667
ULYMAP 39.99583333333333
XDIM 0.00833333333333333
YDIM 0.00833333333333333
HDR

# ---- The two preview files a user has beside the host: any bytes time the same ----------
for name in DEMPrev_MEM50.raw DEMPrev_GTOPO30.raw; do
  if [ "$(stat -c %s "$data/previews/$name" 2>/dev/null || echo 0)" != 16777216 ]; then
    head -c 16777216 /dev/urandom >"$data/previews/$name"
  fi
done

# ---- Scripts for the batch host: the default area (140 52 16 E, 38 13 15 N, 1 x 1 degree) --
cat >"$data/import.txt" <<SCRIPT
run
set "Data Type" "USGS DEM"
set Data Directory $data/dem/
press OK
SCRIPT
cat >"$data/cancel.txt" <<SCRIPT
run
press Cancel
SCRIPT

# ---- Whole process, in turns ---------------------------------------------------------------
python3 - "$rounds" "$data" "$bin" "${BASELINE_BIN:-}" <<'PY'
import os, statistics, subprocess, sys, time

rounds, data, bin_dir, base_dir = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
previews, empty = os.path.join(data, "previews"), os.path.join(data, "empty")
gdal = ["gdalwarp", "-q", "-overwrite", "-r", "average", "-te", "140.37111111111111",
        "37.720833333333333", "141.37111111111111", "38.720833333333333", "-ts", "50", "50",
        os.path.join(data, "gdal/E140N40.DEM"), os.path.join(data, "gdal/out.tif")]

def host(b):
    m = os.path.join(b, "modeler")
    return [
        ("modeler --help", [m, "--help"], empty),
        ("modeler --batch, cancelled, no previews", [m, "--batch", data + "/cancel.txt"], empty),
        ("modeler --batch, cancelled, both previews", [m, "--batch", data + "/cancel.txt"], previews),
        ("import, no previews", [m, "--batch", data + "/import.txt"], empty),
        ("import, both previews", [m, "--batch", data + "/import.txt"], previews),
    ]

cases = [("/bin/true", ["/bin/true"], empty),
         ("a plain C++ program", [os.path.join(bin_dir, "bench_plain_program")], empty)]
cases += [("this build: " + n, c, d) for n, c, d in host(bin_dir)]
if base_dir:
    cases += [("baseline:   " + n, c, d) for n, c, d in host(base_dir)]
cases.append(("gdalwarp -r average, same area at 50 x 50", gdal, empty))

times = {n: [] for n, _, _ in cases}
cpu = {n: [] for n, _, _ in cases}
for r in range(rounds + 1):  # the first round warms the page cache and is dropped
    for name, cmd, cwd in cases:
        t = time.perf_counter()
        p = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(p.pid, 0)
        wall = (time.perf_counter() - t) * 1000
        p.returncode = os.waitstatus_to_exitcode(status)
        if p.returncode != 0:
            sys.exit("%s: exit %d" % (" ".join(cmd), p.returncode))
        if r > 0:
            times[name].append(wall)
            cpu[name].append((usage.ru_utime + usage.ru_stime) * 1000)

med = {n: statistics.median(v) for n, v in times.items()}
print("whole process, medians of %d rounds taken in turns (ms; wall, and CPU = user + system):"
      % rounds)
for name, _, _ in cases:
    print("  %-52s %7.1f   CPU %6.1f" % (name, med[name], statistics.median(cpu[name])))
g = med["gdalwarp -r average, same area at 50 x 50"]
print("ratios in this run:")
for who in ["this build: "] + (["baseline:   "] if base_dir else []):
    imp = med[who + "import, both previews"]
    print("  %sgdalwarp / import with both previews = %.1f (goal >= 10)" % (who, g / imp))
    print("  %sgdalwarp / import without previews   = %.1f" % (who, g / med[who + "import, no previews"]))
    print("  %smodeler --help / /bin/true           = %.2f (goal <= 2)"
          % (who, med[who + "modeler --help"] / med["/bin/true"]))
print("  a plain C++ program / /bin/true                    = %.2f"
      % (med["a plain C++ program"] / med["/bin/true"]))
PY
