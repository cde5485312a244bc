# Strokes kept in textures draw the same pixels as the stroke chunks drawn
# every frame, on the software GL driver under Xvfb (the GL test skips
# itself unless run from here).
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

TESTS=$(dirname "$BIN")/test_platform_gui
[[ -x $TESTS ]] || fail "no $TESTS"
BIN=$TESTS
# run_editor replaces its shell: it runs in a subshell of its own.
(MORV_GL_TEST=1 run_editor --gtest_filter='GlStrokeTextures.*') > "$WORK/out.log" 2>&1 ||
  { cat "$WORK/out.log"; fail "the textures and the chunks differ"; }
grep -q '\[  PASSED  \] 1 test' "$WORK/out.log" || { cat "$WORK/out.log"; fail "the GL test did not run"; }
echo "ok"
