#!/bin/bash
# run_fuzzer.sh FUZZER WORK_DIR SEED_DIR SECONDS [SEED_FILE...] -- replays the
# seed corpus (SEED_DIR's files and the SEED_FILEs, each once, so that a seed
# that fails fails the test), then fuzzes for SECONDS, new inputs going to
# WORK_DIR. Prints libFuzzer's final counts.
set -eu
FUZZER="$1"
WORK="$2"
SEED_DIR="$3"
SECONDS_TO_RUN="$4"
shift 4
mkdir -p "$WORK/corpus"
SEEDS="$WORK/seeds"
rm -rf "$SEEDS"
mkdir -p "$SEEDS"
cp "$SEED_DIR"/* "$SEEDS"/
[ "$#" -gt 0 ] && cp "$@" "$SEEDS"/
cd "$WORK"
"$FUZZER" -runs=0 "$SEEDS" 2>replay.log || { cat replay.log; echo "FAIL: a seed fails"; exit 1; }
grep -E "INITED|DONE" replay.log || true
"$FUZZER" -max_total_time="$SECONDS_TO_RUN" -timeout=20 -print_final_stats=1 -close_fd_mask=1 \
    corpus "$SEEDS" 2>fuzz.log || {
    tail -60 fuzz.log; echo "FAIL: the fuzzer found an input that fails (saved in $WORK)"; exit 1; }
grep -E "^stat::number_of_executed_units|^stat::new_units_added|^#[0-9]+ *DONE" fuzz.log
