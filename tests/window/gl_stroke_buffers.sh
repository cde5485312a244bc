# The stroke chunks kept on the device draw the same pixels as the meshes
# mapped on the CPU, and strokes kept in textures the same pixels as the
# chunks drawn every frame, on the software GL driver under Xvfb (the GL
# tests skip themselves unless run from here).
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

TESTS=$(dirname "$BIN")/test_platform_gui
[[ -x $TESTS ]] || fail "no $TESTS"
BIN=$TESTS
# run_editor replaces its shell: it runs in a subshell of its own.
(MORV_GL_TEST=1 run_editor --gtest_filter='GlStrokeBuffers.*:GlStrokeTextures.*') > "$WORK/out.log" 2>&1 ||
  { cat "$WORK/out.log"; fail "the textures, the chunks and the mapped meshes differ"; }
grep -q '\[  PASSED  \] 3 tests' "$WORK/out.log" || { cat "$WORK/out.log"; fail "the GL tests did not run"; }
echo "ok"
