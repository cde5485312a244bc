# The interface atlas uploaded one byte a texel draws what the toolkit's own
# RGBA texture draws, on the software GL driver under Xvfb (the GL tests
# skip themselves unless run from here).
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

TESTS=$(dirname "$BIN")/test_platform_gui
[[ -x $TESTS ]] || fail "no $TESTS"
BIN=$TESTS
# run_editor replaces its shell: it runs in a subshell of its own.
(MORV_GL_TEST=1 run_editor --gtest_filter='FontTexture.*') > "$WORK/out.log" 2>&1 ||
  { cat "$WORK/out.log"; fail "the one-byte font texture draws another picture"; }
grep -q "\[       OK \] FontTexture.DrawsWhatTheToolkitsOwnTextureDraws" "$WORK/out.log" ||
  { cat "$WORK/out.log"; fail "the GL test did not run"; }
echo "ok"
