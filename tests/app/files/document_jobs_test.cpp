// Opening a project and every import run as background jobs: what the job
// leaves is what the same command left when it ran on the interface thread,
// a cancel leaves the current document exactly as it was, and a bad file
// reports the same error as before.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "app/commands/document/animation_frames.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/document_text.hpp"
#include "app/files/dropped_files.hpp"
#include "app/files/project_commands.hpp"
#include "format/document_json.hpp"
#include "io/codecs/png_codec.hpp"
#include "io/embedded_pixels.hpp"
#include "io/image_import.hpp"
#include "io/project_file.hpp"
#include "io/psd_import.hpp"
#include "io/svg_import.hpp"
#include "prefs/settings_store.hpp"
#include "jobs/one_slot_job.hpp"
#include "psd/psd_test_writer.hpp"
#include "render/compositor.hpp"
#include "support/deadline.hpp"
#include "support/long_stroke.hpp"
#include "support/project_home.hpp"
#include "support/written_settings.hpp"

namespace morv {
namespace {

using testing::ProjectHome;

std::string png_bytes(uint32_t w, uint32_t h) {
  std::vector<uint8_t> rgba(size_t{w} * h * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7 + i / 13);
  auto png = encode_png_rgba(w, h, rgba);
  EXPECT_TRUE(png);
  return std::string(png->begin(), png->end());
}

// Two layers with pixels, a mask and an image element, as a saved project.
std::string project_bytes() {
  Document doc = make_blank_document(64, 48);
  doc.layers.push_back(doc.layers[0]);
  doc.layers[1].id = 2;
  for (Layer& layer : doc.layers) {
    for (uint32_t y = 0; y < 48; y += 3) layer.raster.set_pixel(y, y, 0xff3366ccu + y);
  }
  doc.layers[1].mask.emplace().set_pixel(5, 5, 0xffffffffu);
  ImageItem image;
  image.id = 9;
  image.size = {8, 6};
  image.pixels = make_pixels(8, 6, std::vector<uint8_t>(8 * 6 * 4, 77));
  doc.layers[0].images.push_back(image);
  EXPECT_TRUE(encode_document_pixels(doc));
  return write_document_json(doc, Layout::Pretty);
}

std::string psd_bytes() {
  test::TestPsd psd;
  for (const char* name : {"bas", "haut"}) {
    test::TestLayer layer;
    layer.right = 2;
    layer.bottom = 1;
    layer.name = name;
    layer.channels = {{0, test::raw_channel({10, 20})}, {-1, test::raw_channel({255, 255})}};
    psd.layers.push_back(layer);
  }
  const auto bytes = test::write_test_psd(psd);
  return std::string(bytes.begin(), bytes.end());
}

struct Case {
  const char* name;
  const char* file;
  std::string good;
  std::string bad;
  // Starts the job on the file.
  std::function<void(App&, const std::string&)> start;
  // What the command did on the interface thread before it became a job.
  std::function<void(App&, const std::string&)> direct;
};

void open_directly(App& app, const std::string& path) {
  Result<Document> document = open_project(path);
  if (!document) {
    app.set_error("Impossible d'ouvrir le projet : " + document.error());
    return;
  }
  const InstallReport report = install_document(app, std::move(*document));
  app.document_path = path;
  add_recent_project(app, path);
  if (report.clean()) {
    app.set_status("Projet ouvert.");
  } else {
    app.set_error("Projet ouvert. " + report.message());
  }
}

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"open", "p.json", project_bytes(), "{\"layers\": [",
       [](App& app, const std::string& path) { open_project_at(app, path); }, open_directly},
      {"psd", "p.psd", psd_bytes(), "8BPS",
       [](App& app, const std::string& path) {
         import_document_file(app, path, ImportedKind::Psd);
       },
       [](App& app, const std::string& path) {
         install_imported_document(app, import_psd(path), ImportedKind::Psd);
       }},
      {"svg", "p.svg",
       "<svg xmlns='http://www.w3.org/2000/svg' width='90' height='60'>"
       "<rect width='10' height='10' fill='#123456'/><text x='5' y='30'>Plan</text></svg>",
       "<svg/>",
       [](App& app, const std::string& path) {
         import_document_file(app, path, ImportedKind::Svg);
       },
       [](App& app, const std::string& path) {
         install_imported_document(app, import_svg(path), ImportedKind::Svg);
       }},
      {"picture", "p.png", png_bytes(40, 30), "not a picture",
       [](App& app, const std::string& path) { import_picture_files(app, {path}); },
       [](App& app, const std::string& path) { add_imported_image(app, load_image_file(path)); }},
  };
  return all;
}

// A current document with a change, a selection and a status of its own.
struct JobHome : ProjectHome {
  JobHome() {
    app.document.size = {200, 100};
    Stroke stroke;
    stroke.points = {{{1, 1}, 1}, {{9, 9}, 1}};
    add_stroke_element(app, stroke);
    app.selection.insert(app.document.layers[0].strokes[0].id);
    app.set_status("avant");
  }
  std::string put(const std::string& name, const std::string& bytes) {
    const std::string path = home / name;
    EXPECT_TRUE(write_file_atomically(path, bytes));
    return path;
  }
  std::string snapshot() const { return write_document_json(app.document, Layout::Compact); }
};

TEST(DocumentJobs, LeaveWhatTheDirectCommandLeft) {
  for (const Case& c : cases()) {
    for (const bool good : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (good ? " good" : " bad"));
      JobHome job, direct;
      const std::string path = job.put(c.file, good ? c.good : c.bad);
      c.start(job.app, path);
      EXPECT_TRUE(long_job_running(job.app));
      job.finish_jobs();
      c.direct(direct.app, path);
      EXPECT_EQ(job.app.status.message, direct.app.status.message);
      EXPECT_EQ(job.app.status.error, !good);
      EXPECT_EQ(job.app.status.error, direct.app.status.error);
      EXPECT_TRUE(job.app.document == direct.app.document);
      EXPECT_EQ(job.snapshot(), direct.snapshot());
      EXPECT_EQ(job.app.selection.ids(), direct.app.selection.ids());
      EXPECT_EQ(job.app.history.undo_list.size(), direct.app.history.undo_list.size());
      EXPECT_EQ(job.app.document_path, direct.app.document_path);
      EXPECT_EQ(job.app.document_generation, direct.app.document_generation);
      EXPECT_EQ(testing::written_settings(job.app).recent_projects,
                testing::written_settings(direct.app).recent_projects);
    }
  }
}

TEST(DocumentJobs, ACancelKeepsTheCurrentDocument) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    JobHome h;
    const std::string path = h.put(c.file, c.good);
    const std::string before = h.snapshot();
    const Document document = h.app.document;
    const uint64_t generation = h.app.document_generation;
    c.start(h.app, path);
    EXPECT_TRUE(cancel_long_job(h.app));
    h.finish_jobs();
    EXPECT_EQ(h.snapshot(), before);
    EXPECT_TRUE(h.app.document == document);
    EXPECT_EQ(h.app.document_generation, generation);
    EXPECT_EQ(h.app.history.undo_list.size(), 1u);
    EXPECT_EQ(h.app.selection.ids().size(), 1u);
    EXPECT_FALSE(h.app.document_path);
    EXPECT_TRUE(testing::written_settings(h.app).recent_projects.empty());
  }
}

// The reading reports up to its end, and a cancel stops it.
TEST(DocumentJobs, TheReadReportsAndStopsOnCancel) {
  JobHome h;
  const std::string path = h.put("p.json", project_bytes());
  WorkProgress progress;
  EXPECT_TRUE(open_project(path, default_memory_budget(), ProgressSpan{&progress}));
  EXPECT_EQ(progress.permille(), 1000u);
  WorkProgress cancelled;
  cancelled.cancel();
  EXPECT_FALSE(open_project(path, default_memory_budget(), ProgressSpan{&cancelled}));
  Result<Document> document = open_project(path);
  ASSERT_TRUE(document);
  WorkProgress decoding;
  const PreparedDocument prepared = prepare_document(*document, ProgressSpan{&decoding});
  EXPECT_EQ(decoding.permille(), 1000u);
  EXPECT_TRUE(prepared.report.clean());
}

// Frames that repeat a layer id, as a hand-edited or foreign file may hold:
// each frame keeps the document's id of the layer it copies, once, and any
// other layer gets an id of its own, so no stack holds one id twice (two
// compositing threads would otherwise write one layer picture).
TEST(DocumentJobs, FramesRepeatingLayerIdsGetIdsOfTheirOwn) {
  Document doc = make_blank_document(32, 32);
  doc.layers[0].id = 4;
  doc.layers.push_back(doc.layers[0]);
  doc.layers[1].id = 9;
  for (Layer& layer : doc.layers) layer.raster.set_pixel(3, 3, 0xff0000ffu);
  doc.frames = {{{doc.layers[0], doc.layers[0]}, 100},
                {{doc.layers[1], doc.layers[0]}, 100},
                {{doc.layers[1], doc.layers[1], doc.layers[1]}, 100}};
  doc.frames[0].layers[1].id = 4;
  doc.frames[1].layers[1].id = 77;  // no layer of the document's
  ASSERT_TRUE(encode_document_pixels(doc));
  JobHome h;
  open_project_at(h.app, h.put("frames.json", write_document_json(doc, Layout::Compact)));
  h.finish_jobs();
  ASSERT_EQ(h.app.status.message, "Projet ouvert.");
  const Document& opened = h.app.document;
  const auto ids = [](const std::vector<Layer>& layers) {
    std::vector<uint64_t> out;
    for (const Layer& layer : layers) out.push_back(layer.id);
    return out;
  };
  EXPECT_EQ(ids(opened.layers), (std::vector<uint64_t>{1, 2}));
  ASSERT_EQ(opened.frames.size(), 3u);
  EXPECT_EQ(ids(opened.frames[0].layers), (std::vector<uint64_t>{1, 3}));
  EXPECT_EQ(ids(opened.frames[1].layers), (std::vector<uint64_t>{2, 4}));
  EXPECT_EQ(ids(opened.frames[2].layers), (std::vector<uint64_t>{2, 5, 6}));
  EXPECT_EQ(opened.next_layer_id, 7u) << "a new layer takes an id no frame holds";
  // Every frame shown in turn composes its own stack.
  for (const size_t i : {1, 2, 0}) {
    SCOPED_TRACE(i);
    switch_animation_frame(h.app, i);
    EXPECT_EQ(ids(h.app.document.layers), ids(h.app.document.frames[i].layers));
    CompositorCache cache;
    EXPECT_TRUE(flatten_document_rgba(cache, document_text(h.app), h.app.document, Rgb{0, 0, 0}));
  }
}

// A project of one stroke of a million points takes seconds to read, check
// and compose; a cancel at any moment of it ends the job at once, leaving
// the current document. The moments are points of the job's progress: at
// the start, reading the file, parsing it done, and composing the page
// (from 940 ‰ on, which the job reaches once the document is decoded).
TEST(DocumentJobs, ACancelEndsALongOpenAtOnce) {
  JobHome h;
  const std::string path = h.put("stroke.json", write_document_json(testing::long_stroke_document(),
                                                                    Layout::Compact));
  const std::string before = h.snapshot();
  // Half a second is the promise; the bound leaves room for a loaded machine.
  constexpr double kBoundSeconds = 2.0;
  for (const uint32_t at_permille : {0u, 100u, 600u, 940u}) {
    SCOPED_TRACE(at_permille);
    open_project_at(h.app, path);
    const OneSlotJob<JobApply>& job = *h.app.long_job.job;
    testing::wait_until([&] { return !job.running() || job.progress().permille() >= at_permille; },
                        std::chrono::minutes(5));
    ASSERT_TRUE(job.running()) << "the open ended before " << at_permille << " ‰";
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(cancel_long_job(h.app));
    job.await_end();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - asked;
    EXPECT_LT(took.count(), kBoundSeconds) << "at " << job.progress().permille() << " ‰";
    h.finish_jobs();
    EXPECT_EQ(h.snapshot(), before);
    EXPECT_FALSE(h.app.document_path);
  }
}

}  // namespace
}  // namespace morv
