#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build folder (made by `make fuzz-build`).
#   fuzz/run.sh BUILD replay     every seed and kept finding once; fails on a finding
#   fuzz/run.sh BUILD SECONDS    each target for SECONDS on one core, all at once,
#                                growing its corpus in BUILD/corpus/TARGET
# Kept findings live in fuzz/regressions/TARGET and are replayed with the seeds.
set -euo pipefail
build=${1:?build folder}
mode=${2:?replay or seconds}
here=$(cd "$(dirname "$0")" && pwd)

targets=(json_reader_fuzz settings_fuzz image_decoders_fuzz stored_pixels_fuzz psd_reader_fuzz cube_lut_fuzz clipboard_bitmap_fuzz svg_import_fuzz)

seeds_of() {
  case $1 in
    json_reader_fuzz) echo "$here/seeds" ;;
    settings_fuzz) echo "$here/seeds_settings" ;;
    image_decoders_fuzz) echo "$build/image_seeds" ;;
    stored_pixels_fuzz) echo "$build/pixel_seeds" ;;
    psd_reader_fuzz) echo "$here/psd_seeds" ;;
    cube_lut_fuzz) echo "$here/../tests/fixtures/cube" ;;
    clipboard_bitmap_fuzz) echo "$build/bitmap_seeds" ;;
    svg_import_fuzz) echo "$here/svg_seeds" ;;
  esac
  if [ -d "$here/regressions/$1" ]; then echo "$here/regressions/$1"; fi
}

# A single allocation over the malloc limit is a finding, well before the
# whole process reaches the RSS limit.
options_of() {
  case $1 in
    json_reader_fuzz | settings_fuzz) echo "-dict=$here/json.dict -timeout=10" ;;
    svg_import_fuzz) echo "-dict=$here/svg.dict -timeout=30 -malloc_limit_mb=1024 -rss_limit_mb=4096" ;;
    *) echo "-timeout=30 -malloc_limit_mb=1024 -rss_limit_mb=4096" ;;
  esac
}

if [ "$mode" = replay ]; then
  for t in "${targets[@]}"; do
    mapfile -t files < <(find $(seeds_of "$t") -type f | sort)
    start=$SECONDS
    # shellcheck disable=SC2046
    "$build/$t" $(options_of "$t") "${files[@]}" > "$build/$t.replay.log" 2>&1 || {
      tail -40 "$build/$t.replay.log"
      echo "fuzz replay: $t failed on one of its ${#files[@]} inputs"
      exit 1
    }
    echo "fuzz replay: $t ran ${#files[@]} inputs in $((SECONDS - start)) s"
  done
  exit 0
fi

mkdir -p "$build/crashes"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  # shellcheck disable=SC2046
  nice "$build/$t" $(options_of "$t") -max_total_time="$mode" -print_final_stats=1 \
    -artifact_prefix="$build/crashes/$t-" "$build/corpus/$t" $(seeds_of "$t") \
    > "$build/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "fuzz: ${targets[$i]} stopped on a finding (see $build/${targets[$i]}.log)"
    status=1
  fi
done
for t in "${targets[@]}"; do
  echo "== $t"; grep -E "^(stat::|Done|#[0-9]+.*DONE)" "$build/$t.log" | tail -4 || true
done
exit $status
