// The picture paste from the desktop's clipboard, on an App whose clipboard
// is scripted.
#include "app/files/clipboard_paste.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "app/app.hpp"
#include "app/app_new.hpp"
#include "app/frame_stages.hpp"
#include "app/jobs/long_job.hpp"
#include "format/document_json.hpp"
#include "base/i18n.hpp"
#include "io/codecs/png_codec.hpp"
#include "platform/os/system_clipboard.hpp"
#include "support/headless_imgui.hpp"
#include "support/held_gate.hpp"
#include "support/temp_folder.hpp"
#include "ui/fonts.hpp"

namespace morv {
namespace {

// Every byte is 200, alpha included, so the picture is slightly transparent. If encoding fails,
// the expectation records it and the caller gets empty bytes instead of dereferencing an error.
std::vector<uint8_t> png_of(uint32_t width, uint32_t height) {
  std::vector<uint8_t> rgba(size_t{width} * height * 4, 200);
  auto png = encode_png_rgba(width, height, rgba);
  EXPECT_TRUE(png);
  return png ? *png : std::vector<uint8_t>{};
}

// A 124-byte-header BMP file of one 32-bit pixel with per-pixel alpha.
std::vector<uint8_t> bmp_file() {
  std::vector<uint8_t> f(14 + 124 + 4, 0);
  // Writes a 32-bit value lowest byte first, as BMP fields are stored, whatever the host's byte
  // order: 14 + 124 = 138 becomes 8a 00 00 00.
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put(10, 14 + 124);
  put(14, 124);
  put(18, 1);
  put(22, 1);
  // Planes and bits per pixel are 16-bit fields; the buffer starts zeroed, so setting the low byte
  // is enough.
  f[26] = 1;
  f[28] = 32;
  // The alpha mask of the header: the top byte of each pixel is its alpha.
  put(14 + 52, 0xff000000u);
  // Stored as 30 20 10 80, that is blue, green, red, alpha; decoded to RGBA it must read 10 20 30
  // 80.
  put(14 + 124, 0x80102030u);
  return f;
}

struct PasteFixture : ::testing::Test {
  void SetUp() override {
    set_current_language(Language::En);
    // The page size that the expected positions and sizes of the fitting test are worked out from.
    app.document.size = {1280, 800};
    app.system_clipboard = clipboard;
  }
  // The language outlives a single test, so it is put back here, which also happens when an ASSERT
  // ends the test early.
  void TearDown() override { set_current_language(Language::Fr); }
  std::string snapshot() const { return write_document_json(app.document, Layout::Compact); }

  App app;
  // Shared with the app. Tests script a new state by assigning to the pointed-to object, not to
  // the pointer, so the app keeps seeing it.
  std::shared_ptr<FakeSystemClipboard> clipboard = std::make_shared<FakeSystemClipboard>();
};

TEST_F(PasteFixture, NoImageLeavesTheDocumentAlone) {
  struct Case {
    const char* name;
    // A plain function pointer: the lambdas capture nothing and get the fake as their argument.
    void (*script)(FakeSystemClipboard&);
  };
  const Case cases[] = {
      {"text only", [](FakeSystemClipboard& c) { c.offer("text/plain", {'h', 'i'}); }},
      {"tool failed or timed out", [](FakeSystemClipboard& c) { c.types = Error{"timed out"}; }},
      {"data read fails (cap, time-out)",
       [](FakeSystemClipboard& c) {
         // The type list succeeds and only the read of the data fails, unlike the case above,
         // where the list itself fails.
         c.types = std::vector<std::string>{"image/png"};
         c.data.push_back({"image/png", Error{"capped"}});
       }},
      {"other picture types", [](FakeSystemClipboard& c) { c.offer("image/jpeg", {0xff, 0xd8}); }},
      {"damaged PNG beside a good bitmap",
       [](FakeSystemClipboard& c) {
         std::vector<uint8_t> damaged = png_of(4, 4);
         // 40 bytes keep the PNG signature and the header chunk (8 + 25 = 33) but cut the data
         // after them. The intact bitmap offered beside it must not be used as a fallback.
         damaged.resize(40);
         c.offer("image/png", damaged);
         c.offer("image/bmp", bmp_file());
       }},
      {"damaged bitmap", [](FakeSystemClipboard& c) { c.offer("image/bmp", {'B', 'M', 1}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *clipboard = FakeSystemClipboard{};
    c.script(*clipboard);
    // Starts from an error status, so the check below shows that the paste replaced both the text
    // and the error flag.
    app.set_error("before");
    const std::string before = snapshot();
    const uint64_t revision = app.history.revision;
    paste_clipboard_image(app);
    // The paste runs as a long job; its outcome is checked only after the job has been finished
    // here.
    finish_long_job(app);
    EXPECT_EQ(*app.status.message, "No image in the clipboard.");
    EXPECT_FALSE(app.status.error);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(app.history.revision, revision);
  }
  // Without a clipboard at all the answer is the same, in French too.
  set_current_language(Language::Fr);
  app.system_clipboard = nullptr;
  paste_clipboard_image(app);
  finish_long_job(app);
  EXPECT_EQ(*app.status.message, "Aucune image dans le presse-papiers.");
}

TEST_F(PasteFixture, NoToolNamesThePackagesToInstall) {
  clipboard->types = Error{"not found"};
  // The flag makes the difference: a failed type list without it gives the plain "No image" answer
  // tested above.
  clipboard->missing_tool = true;
  const std::string before = snapshot();
  paste_clipboard_image(app);
  finish_long_job(app);
  EXPECT_EQ(*app.status.message,
            "Can't paste images: install xclip (X11) or wl-clipboard (Wayland).");
  EXPECT_TRUE(app.status.error);
  set_current_language(Language::Fr);
  paste_clipboard_image(app);
  finish_long_job(app);
  EXPECT_EQ(*app.status.message,
            "Collage d'image impossible : installe xclip (X11) ou wl-clipboard (Wayland).");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(PasteFixture, PictureIsFittedCentredSelectedAndUndoable) {
  struct Case {
    uint32_t width, height;
    Vec2 pos, size;
  };
  // On the 1280×800 page the large picture is limited to 1024 wide, 0.8 of the page: 4000×2000
  // scales by 0.256 to 1024×512, centred at (1280-1024)/2 = 128 and (800-512)/2 = 144. The small
  // one is not enlarged, only centred: (1280-100)/2 = 590, (800-50)/2 = 375.
  const Case cases[] = {{4000, 2000, {128, 144}, {1024, 512}}, {100, 50, {590, 375}, {100, 50}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    *clipboard = FakeSystemClipboard{};
    clipboard->offer("image/png", png_of(c.width, c.height));
    // Set again for each case, so that the later check proves the paste itself switched to the
    // selection tool.
    app.tool = Tool::Brush;
    const size_t undo_steps = app.history.undo_list.size();
    paste_clipboard_image(app);
    finish_long_job(app);
    EXPECT_EQ(*app.status.message, "Image pasted from clipboard.");
    EXPECT_FALSE(app.status.error);
    // A reference, read again after the undo to see the layer's current pictures.
    const auto& images = app.document.layers[app.document.active_layer].images;
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].pos, c.pos);
    EXPECT_EQ(images[0].size, c.size);
    // Fitting changes only the size on the page; the picture keeps its full pixel width.
    EXPECT_EQ(images[0].pixel_width(), c.width);
    EXPECT_EQ(app.selection.size(), 1u);
    EXPECT_TRUE(app.selection.contains(images[0].id));
    EXPECT_EQ(app.tool, Tool::Select);
    EXPECT_EQ(app.history.undo_list.size(), undo_steps + 1);
    // One undo takes the picture away (the z counter stays advanced).
    app.undo();
    EXPECT_TRUE(images.empty());
    EXPECT_EQ(app.history.undo_list.size(), undo_steps);
  }
}

TEST_F(PasteFixture, PngIsPreferredAndTheBitmapKeepsItsAlpha) {
  // The bitmap is offered first, so the choice of the PNG cannot come from the order of the
  // offers.
  clipboard->offer("image/x-MS-bmp", bmp_file());
  clipboard->offer("image/png", png_of(3, 2));
  paste_clipboard_image(app);
  finish_long_job(app);
  const auto& images = app.document.layers[app.document.active_layer].images;
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].pixel_width(), 3u);
  // One question for the types, then one read: the bitmap's bytes are never fetched.
  EXPECT_EQ(clipboard->calls, (std::vector<std::string>{"types", "image/png"}));

  *clipboard = FakeSystemClipboard{};
  clipboard->offer("image/x-bmp", bmp_file());
  paste_clipboard_image(app);
  finish_long_job(app);
  // The first picture is still on the layer, so the bitmap is the second one.
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[1].pixels->bytes, (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x80}));
}

TEST_F(PasteFixture, TooLargeIsRejectedFromTheHeaderWithTheFlag) {
  struct Case {
    Language language;
    const char* type;
    std::vector<uint8_t> bytes;
    const char* expected;
  };
  // Only the header claims the large size; the file still holds a single pixel, so the size
  // message has to come from the header, before any pixels are decoded.
  std::vector<uint8_t> wide_bmp = bmp_file();
  wide_bmp[18] = 0x20;  // width 20000 (0x4e20), height 100
  wide_bmp[19] = 0x4e;
  wide_bmp[22] = 100;
  const Case cases[] = {
      {Language::En, "image/png", png_of(20000, 100),
       "Clipboard image rejected : dimensions too large (20000×100, max 16384px)"},
      {Language::Fr, "image/png", png_of(20000, 100),
       "Image du presse-papiers refusée : dimensions trop grandes (20000×100, max 16384px)"},
      {Language::En, "image/bmp", wide_bmp,
       "Clipboard image rejected : dimensions too large (20000×100, max 16384px)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    set_current_language(c.language);
    *clipboard = FakeSystemClipboard{};
    clipboard->offer(c.type, c.bytes);
    const std::string before = snapshot();
    paste_clipboard_image(app);
    finish_long_job(app);
    EXPECT_EQ(*app.status.message, c.expected);
    EXPECT_TRUE(app.status.error);
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(PasteFixture, CtrlVReachesTheSystemClipboardOnlyWithAnEmptyElementClipboard) {
  FrameInput ctrl_v;
  ctrl_v.keys.presses.push_back({Key::V, false, false});
  ctrl_v.keys.ctrl = true;
  clipboard->offer("image/png", png_of(10, 10));
  app.clipboard.strokes.push_back(
      Stroke{.id = 1, .points = {{{1, 1}, 4}, {{20, 10}, 4}}, .base_width = 4});
  handle_shortcuts(app, ctrl_v);
  EXPECT_TRUE(clipboard->calls.empty());
  // The copied stroke was pasted at once, without a long job to finish.
  EXPECT_EQ(app.document.layers[app.document.active_layer].strokes.size(), 1u);

  app.clipboard = {};
  handle_shortcuts(app, ctrl_v);
  finish_long_job(app);
  // The type list and the read of the PNG.
  EXPECT_EQ(clipboard->calls.size(), 2u);
  EXPECT_EQ(app.document.layers[app.document.active_layer].images.size(), 1u);
}

// A clipboard whose owner answers the type list only once released, as a
// busy program does until the tools' time limits.
class HeldClipboard final : public SystemClipboard {
 public:
  FakeSystemClipboard scripted;

  Result<std::vector<std::string>> offered_types() override {
    // Blocks the calling job until the test opens the gate; read() is not held, so one release
    // lets the whole paste through.
    gate.pass();
    return scripted.offered_types();
  }
  Result<std::vector<uint8_t>> read(const std::string& type, uint64_t max_bytes) override {
    return scripted.read(type, max_bytes);
  }
  bool tool_missing() const override { return scripted.tool_missing(); }

  testing::HeldGate gate;  // reached when the types are asked
};

// The running editor's frames go on while the owner keeps the paste waiting;
// Escape or the job's Cancel drops the picture, and an answer lands as the
// one edit a paste records.
TEST(PasteJob, ASlowClipboardOwnerHoldsNeitherTheWindowNorTheDocument) {
  set_current_language(Language::En);
  morv::testing::TempFolder home;
  const FakeEnv env = home.home_env();
  morv::testing::HeadlessImGui gui;
  auto app = app_new(env, install_interface_fonts);
  // A first run opens the template chooser, which an Escape would close first.
  app->new_from_template_open = false;
  // Taken once for all rounds. The two dropped pastes must leave the document and its revision
  // untouched, so the round that does add a picture has to come last.
  const std::string before = write_document_json(app->document, Layout::Compact);
  FrameInput escape;
  escape.keys.presses.push_back({Key::Escape, false, false});
  enum class End { Escape, Cancel, Answer };
  for (End end : {End::Escape, End::Cancel, End::Answer}) {
    SCOPED_TRACE(static_cast<int>(end));
    // A new clipboard for each round, because the previous round's gate has already been opened.
    auto held = std::make_shared<HeldClipboard>();
    held->scripted.offer("image/png", png_of(6, 4));
    app->system_clipboard = held;
    paste_clipboard_image(*app);
    // Makes sure the job is really waiting inside the clipboard call before the frames run.
    ASSERT_TRUE(held->gate.wait_until_reached());
    // The gate is still shut: a frame that waited for the job would never return.
    for (int frame = 0; frame < 3; ++frame) gui.frame([&] { app->update(FrameInput{}); });
    EXPECT_TRUE(long_job_running(*app));
    // Editing is refused while the job runs, and the status names the job.
    app->undo();
    EXPECT_EQ(app->status.message.value_or(""), "Please wait: \"Paste image\" is running.");
    if (end == End::Escape) gui.frame([&] { app->update(escape); });
    if (end == End::Cancel) {
      EXPECT_TRUE(cancel_long_job(*app));
    }
    // Opened after the Escape or Cancel, so the answer arrives for a job already dropped. The job
    // could not end with the gate shut.
    held->gate.open();
    finish_long_job(*app);
    EXPECT_FALSE(long_job_running(*app));
    const auto& images = app->document.layers[app->document.active_layer].images;
    if (end != End::Answer) {
      EXPECT_EQ(write_document_json(app->document, Layout::Compact), before);
      // Revision 0 shows that no edit was recorded at all, not one that was made and then undone.
      EXPECT_EQ(app->history.revision, 0u);
      continue;
    }
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].pixel_width(), 6u);
    EXPECT_EQ(app->history.undo_list.size(), 1u);
    EXPECT_EQ(app->status.message.value_or(""), "Image pasted from clipboard.");
  }
  set_current_language(Language::Fr);
}

}  // namespace
}  // namespace morv
