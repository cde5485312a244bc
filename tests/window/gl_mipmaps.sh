# The smaller levels of a texture brought up to date over a changed
# rectangle hold what a whole rebuild gives, on the software GL driver under
# Xvfb, and so does a texture written in bands of rows, its storage made
# here or on a thread of its own (the GL tests skip themselves unless run
# from here).
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

TESTS=$(dirname "$BIN")/test_platform_gui
[[ -x $TESTS ]] || fail "no $TESTS"
BIN=$TESTS
# run_editor replaces its shell: it runs in a subshell of its own.
(MORV_GL_TEST=1 run_editor --gtest_filter='GlTextureStore.*') > "$WORK/out.log" 2>&1 ||
  { cat "$WORK/out.log"; fail "the levels rebuilt over a rectangle differ from a whole rebuild"; }
for name in MipmapsRebuilt TextureWrittenInBands StorageMadeElsewhere; do
  grep -q "\[       OK \] GlTextureStore.$name" "$WORK/out.log" ||
    { cat "$WORK/out.log"; fail "the GL test $name did not run"; }
done
echo "ok"
