# The interface atlas uploaded one byte a texel draws what the toolkit's own
# RGBA texture draws, on the software GL driver under Xvfb.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/gl_tests.sh"
under_xvfb "$@"

run_gl_tests 'FontTexture.*' "the one-byte font texture draws another picture" \
  FontTexture.DrawsWhatTheToolkitsOwnTextureDraws
echo "ok"
