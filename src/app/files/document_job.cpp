#include "app/files/document_job.hpp"

#include <memory>
#include <utility>

#include "app/app.hpp"
#include "app/canvas/background_composite.hpp"
#include "app/canvas/opened_stroke_meshes.hpp"
#include "app/frame_stages.hpp"
#include "app/jobs/long_job.hpp"

namespace morv {

bool start_document_job(App& app, DocumentJobRequest request) {
  auto read = std::move(request.read);
  auto settle = std::move(request.settle);
  auto dropped_after = std::move(request.dropped_after);
  const double read_share = request.read_share;
  const bool device_buffers = app.stroke_chunks != nullptr;
  return start_long_job(
      app, {std::move(request.name), std::move(request.out_of_memory),
            [read = std::move(read), settle = std::move(settle),
             dropped_after = std::move(dropped_after), read_share,
             device_buffers](ProgressSpan progress) -> JobApply {
              Result<Document> document = read(progress.part(0.0, read_share));
              if (progress.stopped()) return nullptr;
              // JobApply is copyable; the document is not worth copying.
              std::shared_ptr<Result<PreparedDocument>> outcome;
              // Decoding takes most of what follows; making what the canvas
              // draws (the meshes of the strokes of a document it draws
              // element by element, else the page composed), so that the
              // frame that shows it only writes it, the rest.
              const double decoded = read_share + (1.0 - read_share) * 0.85;
              if (document) {
                outcome = std::make_shared<Result<PreparedDocument>>(
                    prepare_document(std::move(*document), progress.part(read_share, decoded)));
                if (!progress.stopped()) {
                  PreparedDocument& prepared = **outcome;
                  if (auto meshes = opened_stroke_meshes(prepared.document, device_buffers,
                                                         progress.part(decoded, 1.0))) {
                    prepared.meshes = std::move(*meshes);
                  } else if (!progress.stopped()) {
                    prepared.composed = compose_page_in_job(prepared.document);
                  }
                }
              } else {
                outcome = std::make_shared<Result<PreparedDocument>>(Error{document.error()});
              }
              if (progress.stopped()) return nullptr;
              progress.report(1, 1);
              return [outcome, settle, dropped_after](App& app) {
                settle(app, std::move(*outcome));
                if (!dropped_after.empty()) open_dropped_files(app, dropped_after);
              };
            }});
}

}  // namespace morv
