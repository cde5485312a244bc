# run_gl_tests FILTER WHAT TEST...: runs the GL tests of test_platform_gui
# that FILTER picks (they skip themselves unless MORV_GL_TEST is set, which
# only a window script under Xvfb does), failing with "WHAT" if one fails
# and if any TEST (Suite.Name) did not run.
run_gl_tests() {
  local filter=$1 what=$2 name
  shift 2
  local tests
  tests=$(dirname "$BIN")/test_platform_gui
  [[ -x $tests ]] || fail "no $tests"
  BIN=$tests
  # run_editor replaces its shell: it runs in a subshell of its own.
  (MORV_GL_TEST=1 run_editor --gtest_filter="$filter") > "$WORK/out.log" 2>&1 ||
    { cat "$WORK/out.log"; fail "$what"; }
  for name in "$@"; do
    grep -q "\[       OK \] $name" "$WORK/out.log" ||
      { cat "$WORK/out.log"; fail "the GL test $name did not run"; }
  done
}
