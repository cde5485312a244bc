# The stroke chunks kept on the device draw the same pixels as the meshes
# mapped on the CPU, strokes kept in textures (drawn at once or in batches)
# the same pixels as the chunks drawn every frame, and strokes smoothed where
# they are drawn on the single-sampled window the pixels a 4× multisampled
# window gave, on the software GL driver under Xvfb. What a frame does not
# tell in its draw data (a run's rectangles, a texture's pixels written) still
# tells it from the frame before.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/gl_tests.sh"
under_xvfb "$@"

run_gl_tests 'GlStrokeBuffers.*:GlStrokeTextures.*:GlSmoothedDraws.*' \
  "the textures, the chunks, the mapped meshes and the multisampled window differ" \
  GlStrokeBuffers.ChunksDrawTheSamePictureAsMappedMeshes \
  GlStrokeTextures.TexturesDrawTheSamePictureAsChunks GlStrokeTextures.BatchesEndAsOneDraw \
  GlSmoothedDraws.StrokesLookAsOnAMultisampledWindow GlSmoothedDraws.RunsRectanglesTellFramesApart \
  GlStrokeTextures.WritesToTexturesAreCounted
echo "ok"
