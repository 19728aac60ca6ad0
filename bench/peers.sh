#!/usr/bin/env bash
# The program beside two plain-text accounting tools (ledger, hledger:
# scripts/setup.sh installs them with hyperfine) on the same household, at
# each scale: the benchmarks write the household's data folder and, with
# COINHARBOR_PEER_FOLDER set, the same household as the peers' journal and
# CSV (bench/household_peers.h); then
#   open + every balance: ours opening_balances/<s> (a fresh process, its
#     process_ms) against `ledger balance` and `hledger balance` of the
#     journal;
#   Actions export: ours export_actions/type:1/<s> (delimited text) against
#     `hledger print -O csv` of the journal;
#   CSV import: ours import_run_actions_accounts/scale:<s> against
#     `hledger -f actions.csv print` and `ledger convert actions.csv`.
# The peers are timed as whole processes (GNU time: wall seconds and peak
# resident set), each under a memory cap (PEER_MEMORY_KB, 10 GiB; a peer
# past it is told as such, not timed); every time is a median, with the load
# average before and after each tool. Each peer's balance of every household
# account is held against the program's to the cent. Writes
# <out>/x<s>/ours.json, peers.tsv (tool, run, seconds, peak KiB, exit) and
# load.txt, and prints the table.
#
# Usage: bench/peers.sh [bench binary]   (a Release build of coinharbor_bench)
#   SCALES="1 10" OUT=<folder> OURS_RUNS=5 PEER_RUNS=3 PEER_RUNS_10=1
set -euo pipefail

bench=$(realpath "${1:-build/rel/bench/coinharbor_bench}")
out=$(realpath -m "${OUT:-${TMPDIR:-/tmp}/coinharbor-peers}")
scales=${SCALES:-"1 10"}
ours_runs=${OURS_RUNS:-5}
memory=${PEER_MEMORY_KB:-10485760}
for tool in ledger hledger python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "peers: $tool is missing (bash scripts/setup.sh)" >&2; exit 1; }
done
mkdir -p "$out"

load() { cut -d' ' -f1-3 /proc/loadavg; }

# Every account the program has, as the peer reports it (balance lines
# "<account>\t<amount> <commodity>"), to the cent.
check_balances() {
  local name=$1 peer=$2 ours=$3
  awk -F'\t' -v name="$name" '
    NR == FNR { want[$1] = $2; unit[$1] = $3; next }
    ($1 in want) { split($2, a, " "); got[$1] = a[1]; gotunit[$1] = a[2] }
    END {
      bad = 0
      for (k in want) {
        d = got[k] - want[k]
        if (!(k in got) || gotunit[k] != unit[k] || d > 0.005 || d < -0.005) {
          printf "peers: %s: %s is %s %s, the program has %s %s\n", name, k, got[k], gotunit[k], want[k], unit[k] > "/dev/stderr"
          bad++
        }
      }
      printf "%s: %d of %d balances equal the program'\''s to the cent\n", name, length(want) - bad, length(want)
      exit bad > 0
    }' "$ours" "$peer"
}

for s in $scales; do
  dir=$out/x$s
  mkdir -p "$dir"
  : > "$dir/load.txt"
  echo "ours $s: load $(load)" | tee -a "$dir/load.txt"
  COINHARBOR_PEER_FOLDER=$out QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bench" \
    --benchmark_filter="^(opening_balances/$s/|export_actions/type:1/$s/|import_run_actions_accounts/scale:$s/)" \
    --benchmark_repetitions="$ours_runs" --benchmark_out="$dir/ours.json" --benchmark_out_format=json >"$dir/ours.txt"
  echo "ours $s done: load $(load)" | tee -a "$dir/load.txt"

  cd "$dir"
  runs=${PEER_RUNS:-3}
  [ "$s" -ge 10 ] && runs=${PEER_RUNS_10:-1}
  : > peers.tsv
  # name, then the command; its output goes to <name>.out (the last run's).
  peer() {
    local name=$1 run rc
    shift
    echo "$name $s: load $(load)" | tee -a load.txt
    for run in $(seq "$runs"); do
      rc=0
      ( ulimit -v "$memory"; /usr/bin/time -o "$name.time" -f '%e\t%M' "$@" >"$name.out" 2>"$name.err" ) || rc=$?
      printf '%s\t%s\t%s\t%s\n' "$name" "$run" "$(tail -1 "$name.time")" "$rc" >>peers.tsv
      if [ "$rc" != 0 ]; then
        echo "peers: $name stopped ($rc): $(tail -1 "$name.err")" >&2
        break
      fi
    done
    echo "$name $s done: load $(load)" | tee -a load.txt
  }
  peer ledger-balance ledger -f household.journal balance --flat --no-total -F '%(account)\t%(display_total)\n'
  peer hledger-balance hledger -f household.journal balance --flat --no-total -O csv
  peer hledger-print-csv hledger -f household.journal print -O csv
  peer hledger-csv-print hledger -f actions.csv print
  peer ledger-convert ledger -f /dev/null convert actions.csv --input-date-format %m/%d/%Y --account Assets:Household
  [ -s ledger-balance.out ] && check_balances ledger ledger-balance.out program-balances.txt
  [ -s hledger-balance.out ] && sed 's/^"\(.*\)","\(.*\)"$/\1\t\2/' hledger-balance.out >hledger-balances.txt &&
    check_balances hledger hledger-balances.txt program-balances.txt
  rm -f ./*.out
  cd - >/dev/null
done

python3 - "$out" $scales <<'EOF'
import json, sys
out, scales = sys.argv[1], sys.argv[2:]

def ours(scale):
    runs = json.load(open(f"{out}/x{scale}/ours.json"))["benchmarks"]
    def median(prefix, counter=None):
        rows = [b for b in runs if b["name"].startswith(prefix)]
        agg = [b for b in rows if b.get("aggregate_name") == "median"]
        values = [b[counter] if counter else b["real_time"] for b in (agg or rows)]
        values.sort()
        return values[len(values) // 2] / 1000 if values else float("nan")
    return {
        "open + every balance": median(f"opening_balances/{scale}/", "process_ms"),
        "Actions export": median(f"export_actions/type:1/{scale}/"),
        "CSV import": median(f"import_run_actions_accounts/scale:{scale}/"),
    }

def peers(scale):
    runs = {}
    for line in open(f"{out}/x{scale}/peers.tsv"):
        name, run, seconds, kib, rc = line.rstrip("\n").split("\t")
        runs.setdefault(name, []).append((float(seconds), int(kib), int(rc)))
    result = {}
    for name, rows in runs.items():
        done = sorted(r[0] for r in rows if r[2] == 0)
        result[name] = done[len(done) // 2] if len(done) == len(rows) else float("nan")
        result[name + " MB"] = max(r[1] for r in rows) / 1024
    return result

paths = [("open + every balance", "ours"), ("open + every balance", "ledger-balance"),
         ("open + every balance", "hledger-balance"), ("Actions export", "ours"),
         ("Actions export", "hledger-print-csv"), ("CSV import", "ours"), ("CSV import", "hledger-csv-print"),
         ("CSV import", "ledger-convert")]
got = {s: (ours(s), peers(s)) for s in scales}
print("| path | who | " + " | ".join(f"{s}x (s)" for s in scales) +
      (f" | {scales[-1]}x / {scales[0]}x" if len(scales) > 1 else "") + " |")
print("|---|---|" + "---|" * (len(scales) + (len(scales) > 1)))
for path, who in paths:
    values = [got[s][0][path] if who == "ours" else got[s][1].get(who, float("nan")) for s in scales]
    ratio = f" | {values[-1] / values[0]:.1f}" if len(values) > 1 else ""
    memory = "" if who == "ours" else " (peak " + ", ".join(f"{got[s][1].get(who + ' MB', 0):.0f}" for s in scales) + " MB)"
    print(f"| {path} | {who}{memory} | " + " | ".join(f"{v:.3f}" for v in values) + ratio + " |")
EOF
