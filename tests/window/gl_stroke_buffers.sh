# The stroke chunks kept on the device draw the same pixels as the meshes
# mapped on the CPU, and strokes kept in textures (drawn at once or in
# batches) the same pixels as the chunks drawn every frame, on the software
# GL driver under Xvfb.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/gl_tests.sh"
under_xvfb "$@"

run_gl_tests 'GlStrokeBuffers.*:GlStrokeTextures.*' \
  "the textures, the chunks and the mapped meshes differ" \
  GlStrokeBuffers.ChunksDrawTheSamePictureAsMappedMeshes \
  GlStrokeTextures.TexturesDrawTheSamePictureAsChunks GlStrokeTextures.BatchesEndAsOneDraw
echo "ok"
