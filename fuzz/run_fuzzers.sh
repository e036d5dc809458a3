#!/usr/bin/env bash
# Runs every fuzz_<name> built in BUILD_DIR, starting from a scratch copy of fuzz/corpus/<name>/
# so the checked-in seeds stay as they are. FUZZ_JOBS fuzzers run at a time. SECONDS is the time
# of one target in a set of 15: with more targets each gets its share of that, so a new target
# does not lengthen the run. Fails when any fuzzer fails (crash, leak, timeout, out of memory)
# or was not built.
#
#   fuzz/run_fuzzers.sh BUILD_DIR [SECONDS]
set -euo pipefail

build=${1:?usage: run_fuzzers.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}
jobs=${FUZZ_JOBS:-1}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$build" && pwd)

shopt -s nullglob
sources=("$here"/fuzz_*.cpp)
if (( ${#sources[@]} == 0 )); then
  echo "fuzz: no fuzz targets (fuzz/fuzz_*.cpp); nothing to run"
  exit 0
fi
names=()
for s in "${sources[@]}"; do
  n=$(basename "$s" .cpp)
  names+=("${n#fuzz_}")
done

# Each target's share of the run, never under a second.
share=$(( seconds * 15 / ${#names[@]} ))
(( share >= 1 )) || share=1

# The longest input a target is given: streams and documents may be large, the fixed forms not.
max_len() {
  case $1 in
    point_wkb) echo 256 ;;
    line_record) echo 512 ;;
    curve_records) echo 4096 ;;
    point_shape) echo 1024 ;;
    qv_text) echo 4096 ;;
    path_xml | polycurve_xml) echo 65536 ;;
    poly_xml_roundtrip | transform2d_arrays) echo 4096 ;;
    segment_graph) echo 600 ;;
    polygon_cut) echo 256 ;;
    overlay) echo 4096 ;;
    offset) echo 4096 ;;
    gml_read) echo 1048576 ;;
    xml_forward) echo 1048576 ;;
    transform3d_arrays) echo 4096 ;;
    relation_string) echo 1024 ;;
    multipatch_shape | multipatch_stream | multipatch_xml) echo 65536 ;;
    envelope_shape | envelope_wkb | registry_file | polycurve_shape | polycurve_roundtrip) echo 65536 ;;
    factory_forms | bag_forms) echo 65536 ;;
    material_block | multipatch_textures) echo 65536 ;;
    geometry_stream) echo 65536 ;;
    multipatch_geometry) echo 65536 ;;
    *) echo 1048576 ;;
  esac
}

runs=$build/fuzz-runs
rm -rf "$runs"
mkdir -p "$runs"

run_one() {
  local name=$1
  local dir=$runs/$name exe=$build/bin/fuzz_$name
  mkdir -p "$dir/corpus" "$dir/artifacts"
  if [[ -d $here/corpus/$name ]]; then
    cp -R "$here/corpus/$name/." "$dir/corpus/"
  fi
  if [[ ! -x $exe ]]; then
    echo "fuzz: $exe was not built" > "$dir/log"
    return 1
  fi
  # Runs inside its scratch folder with a registry of its own, so nothing escapes it.
  (cd "$dir" && VEXA_REGISTRY=$dir/registry UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$exe" -max_total_time="$share" -max_len="$(max_len "$name")" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$dir/artifacts/" "$dir/corpus" > "$dir/log" 2>&1)
}

echo "fuzz: ${#names[@]} target(s), ${share} s each, ${jobs} at a time; logs in $runs/<name>/log"
for name in "${names[@]}"; do
  while (( $(jobs -rp | wc -l) >= jobs )); do
    wait -n || true
  done
  (
    rc=0
    run_one "$name" || rc=$?
    echo "$rc" > "$runs/$name/status"
  ) &
done
wait

failed=0
for name in "${names[@]}"; do
  dir=$runs/$name
  rc=$(cat "$dir/status" 2>/dev/null || echo "?")
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" 2>/dev/null | tail -n 1)
  if [[ $rc == 0 ]]; then
    printf '  %-32s passed (%s runs, corpus %s files)\n' "fuzz_$name" "${execs:-?}" \
      "$(find "$dir/corpus" -type f | wc -l)"
  else
    failed=1
    printf '  %-32s FAILED (exit %s)\n' "fuzz_$name" "$rc"
    echo "---- $dir/log ----"
    # The report from the sanitizer's first line to its summary, else the log's tail.
    report=$(sed -n '/ERROR: \|runtime error:\|deadly signal\|ALARM:\|out-of-memory/,/^SUMMARY:/p' \
      "$dir/log" 2>/dev/null | head -n 80 || true)
    if [[ -n $report ]]; then echo "$report"; else tail -n 40 "$dir/log" 2>/dev/null || true; fi
    for a in "$dir"/artifacts/*; do
      echo "  reproducer: $a  (rerun: $build/bin/fuzz_$name $a)"
    done
    echo "----"
  fi
done
exit "$failed"
