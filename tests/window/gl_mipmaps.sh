# The smaller levels of a texture brought up to date over a changed
# rectangle hold what a whole rebuild gives, on the software GL driver under
# Xvfb, and so does a texture written in bands of rows, its storage made
# here or on a thread of its own. Every write to a texture is counted, for
# the frames that would show the same picture and are not drawn again.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/gl_tests.sh"
under_xvfb "$@"

run_gl_tests 'GlTextureStore.*' "the levels rebuilt over a rectangle differ from a whole rebuild" \
  GlTextureStore.MipmapsRebuilt GlTextureStore.TextureWrittenInBands \
  GlTextureStore.StorageMadeElsewhere GlTextureStore.WritesAreCounted
echo "ok"
