/*
 * Collects the strokes of the layers that show, builds their meshes in parallel, then moves them
 * into a cache keyed by stroke id on the calling thread. The plain-document and memory checks come
 * first, so a refused document costs no mesh work.
 */
#include "app/canvas/opened_stroke_meshes.hpp"

#include <atomic>
#include <new>
#include <vector>

#include "jobs/cancel_point.hpp"
#include "io/memory_budget.hpp"
#include "jobs/parallel.hpp"
#include "render/canvas_draw.hpp"
#include "render/ribbon.hpp"

namespace morv {

std::optional<StrokeMeshCache> opened_stroke_meshes(const Document& document, bool device_buffers,
                                                    ProgressSpan progress) {
  if (!is_plain_document(document)) return std::nullopt;
  const uint64_t bytes =
      direct_stroke_bytes(document, {}, device_buffers) + direct_text_bytes(document);
  if (!MemoryBudget::process().allows(bytes)) return std::nullopt;
  std::vector<const Stroke*> strokes;
  for (const Layer& layer : document.layers) {
    // Written as a negated comparison so that a NaN opacity is skipped too.
    if (!layer.visible || !(layer.opacity > 0.0f)) continue;
    for (const Stroke& stroke : layer.strokes) strokes.push_back(&stroke);
  }
  try {
    // One slot per stroke, sized beforehand, lets the parallel calls write without a lock.
    std::vector<CachedStrokeMesh> meshes(strokes.size());
    std::atomic<size_t> built{0};
    auto build = [&](size_t i) {
      if (progress.stopped()) return;
      meshes[i] = stroke_mesh(*strokes[i]);
      progress.report(built.fetch_add(1, std::memory_order_relaxed) + 1, strokes.size());
    };
    parallel_each(strokes.size(), for_current_work(build));
    // A stop leaves some slots without a built mesh, so the whole set is dropped.
    if (progress.stopped()) return std::nullopt;
    StrokeMeshCache cache;
    cache.reserve(strokes.size());
    for (size_t i = 0; i < strokes.size(); ++i) cache.emplace(strokes[i]->id, std::move(meshes[i]));
    return cache;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace morv
