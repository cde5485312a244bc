// The one application state of the editor. The windowing runner owns exactly
// one App and calls it on the UI thread; every command is an operation on it
// that reads and changes these fields and reports through set_status. The App
// owns everything it holds. No GUI library appears here: textures are opaque
// handles (app/textures.hpp) that the GUI side resolves.
//
// Sections: document and history · gestures · selections · layers panel ·
// view · tool settings · status · clipboard · pending requests · caches ·
// windows · settings-derived copies · export settings · fonts.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/canvas/canvas_view.hpp"
#include "app/canvas/composite_stamps.hpp"
#include "app/canvas/image_uploads.hpp"
#include "app/canvas/pointer_tracker.hpp"
#include "app/command_hooks.hpp"
#include "app/commands/direct_change_steps.hpp"
#include "app/commands/document/resize_dialog.hpp"
#include "app/commands/elements/element_clipboard.hpp"
#include "app/commands/elements/element_selection.hpp"
#include "app/commands/pixels/image_look_state.hpp"
#include "app/commands/elements/selection.hpp"
#include "app/jobs/layer_thumbnail_job.hpp"
#include "app/commands/layers/layers_panel_state.hpp"
#include "app/files/background_saves.hpp"
#include "app/files/document_replacement.hpp"
#include "app/files/export_preview.hpp"
#include "app/files/recovery_copies.hpp"
#include "app/gestures/gesture_state.hpp"
#include "app/gestures/image_retouch.hpp"
#include "app/jobs/long_job.hpp"
#include "app/native_menu.hpp"
#include "app/panel_layout.hpp"
#include "app/textures.hpp"
#include "app/tool.hpp"
#include "app/tool_options_state.hpp"
#include "app/widget_recorder.hpp"
#include "history/history.hpp"
#include "prefs/keybindings.hpp"
#include "model/document.hpp"
#include "platform/gui/frame_input.hpp"
#include "platform/gui/texture_store.hpp"
#include "platform/os/clock.hpp"
#include "platform/os/env.hpp"
#include "prefs/brush_preset.hpp"
#include "prefs/export_profile.hpp"
#include "prefs/settings.hpp"
#include "prefs/style_preset.hpp"
#include "prefs/theme_choice.hpp"
#include "render/composite_job.hpp"
#include "render/compositor.hpp"
#include "render/stroke_chunks.hpp"
#include "render/stroke_textures.hpp"
#include "render/stroke_mesh.hpp"
#include "editing/brush.hpp"

namespace morv {

class StrokeBufferDrawer;

class FileDialogs;
class SystemClipboard;
class FontRegistry;
class TextEngine;
struct Lut3d;

// The status bar's one message; the error flag marks a failure.
struct StatusLine {
  std::optional<std::string> message;
  bool error = false;
  // A notice that only tells what just happened (a template loaded, a
  // project opened): the history revision it was given at. The next edit
  // clears it (App::update), since it no longer describes the document.
  std::optional<uint64_t> notice_revision;
};

// An imported colour look-up table; never saved.
struct LoadedLut {
  std::string name;
  std::shared_ptr<const Lut3d> lut;
};

class KeptSettings;
class Disposer;

class App {
 public:
  // The first document (1280 × 800, one layer named in the current language)
  // and every field at its starting value. Fonts, settings, the recovery check
  // and the native menu are set up by the runner's construction step.
  App();
  // Stops the background work that writes none of the user's files and
  // waits for the work that does (end_background_jobs,
  // app/jobs/exit_jobs.hpp) before the members go.
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Replaces the message and clears the error flag: an owned text composed by
  // the caller, or a fixed text already chosen in the current language.
  void set_status(std::string text);
  void set_status(std::string_view text);
  void set_status(const char* text) { set_status(std::string_view(text)); }
  // set_status for a notice that gives way at the next edit.
  void set_notice(std::string_view text);
  // Replaces the message and leaves the error flag as it was.
  void set_status_message(std::string_view text) { status.message = std::string(text); }
  // The one way to report a failure: set_status, then the error flag.
  void set_error(std::string text);
  void set_error(std::string_view text);
  void set_error(const char* text) { set_error(std::string_view(text)); }

  // One step back (forward) in the history, then the refresh that every
  // caller (shortcut, menu, quick control) needs: the stroke meshes when
  // element geometry moved, the image textures, the element selection and
  // path editing. With nothing to undo (redo) only the refresh happens. No
  // status message.
  void undo();
  void redo();

  // The per-frame step: housekeeping, asynchronous answers, the frame's input,
  // then the panels, in a fixed order (app/frame.cpp).
  void update(const FrameInput& input);
  // The clean exit: keeps unsaved work in the recovery file, or removes it.
  // False (the run goes on) when unsaved work could not be kept and the user
  // has not answered the question this asks (pending_replacement, Close).
  // The other jobs run on until the destructor stops them: a close that
  // does not end must not cancel the user's command.
  bool on_exit();
  // The window's loop is about to wait for input with no frame due: what
  // waits to be freed goes to the disposer now.
  void at_rest();

  // --- Document and history ---
  Document document;
  History history;
  // The status said that the history dropped its oldest steps.
  bool history_limit_reported = false;
  // Direct changes of a held widget, recorded when it is released.
  PendingDirectChanges direct_changes;
  uint64_t next_element_id = 1;    // only grows
  std::vector<Rgb> recent_colors;  // most recent first, at most 8 (push_recent_color)
  // Monotonic time (not owned; the system clock unless a test steps another).
  const Clock* clock = &system_clock();
  // The clock's reading when the autosave last passed its 30 s test.
  double autosave_clock = system_clock().monotonic_seconds();
  // Raised only by a successful write of the recovery file.
  uint64_t last_autosaved_revision = 0;
  // This editor's recovery copy and the ones left waiting for an answer;
  // before the saves, whose jobs end first.
  RecoveryCopies recovery;
  // The autosave's and the project save's jobs; a running job reads only its
  // snapshot and the Env, and the destructor waits for it.
  BackgroundSaves background_saves;
  // The long command running in the background, if any (app/jobs/long_job.hpp).
  LongJob long_job;
  // The page an open job is about to show, told from its thread once the
  // file is read (width << 32 | height; 0 when none): the canvas has its
  // texture's storage made meanwhile (app/canvas/composite_texture.hpp).
  std::shared_ptr<std::atomic<uint64_t>> page_ahead = std::make_shared<std::atomic<uint64_t>>(0);
  // Frees replaced documents and histories away from the interface thread;
  // its end waits for what it still holds, so that nothing outlives the App.
  std::shared_ptr<Disposer> disposer;
  // What a replaced document leaves (the document, its history, what was
  // built from it), held until the editor rests and then handed to the
  // disposer, or after kFramesHoldingFreed frames when it never rests:
  // freeing a photo document's pages, a change of the address space that
  // every core running the editor's threads hears of, made the frames
  // showing its replacement several times longer on a busy machine.
  std::vector<std::shared_ptr<void>> freed_at_rest;
  int frames_holding_freed = 0;
  static constexpr int kFramesHoldingFreed = 30;
  // The history revision the user last saved or opened; none for a restored
  // document, which was never saved. Unsaved changes: it differs from the
  // history revision.
  std::optional<uint64_t> saved_revision = 0;
  // The project file the document was opened from or last saved to; none for
  // a document that never was one (new, template, import, restore), whose
  // save proposes the default name.
  std::optional<std::string> document_path;

  // --- Gestures ---
  // Every gesture held: drags, click sequences, in-place text editing, the
  // pixel stroke waiting for its commit (app/gestures/gesture_state.hpp).
  GestureState gesture;

  // --- Selections ---
  ElementSelection selection;
  std::optional<Raster> pixel_selection_mask;
  SelectionShape selection_shape = SelectionShape::Rectangle;
  int32_t wand_tolerance = 32;
  WandScope wand_scope = WandScope::Global;
  std::set<uint64_t> picked_layers;  // layer ids picked for Distribute
  bool crop_mode = false;
  std::optional<float> crop_ratio;  // width / height
  float crop_straighten = 0.0f;     // radians

  // --- Layers panel ---
  // Bottom-to-top list index of the layer row last clicked without Shift:
  // the start of Shift+click ranges. May lie beyond a list that shrank.
  std::optional<size_t> layer_list_anchor;
  // Row index in the element list, the same for element rows.
  std::optional<size_t> element_list_anchor;
  std::string layer_filter;  // applied only while there are more than 8 layers
  LayerRename layer_rename;
  LayersPanelView layers_panel_view;
  LayerThumbnailCache layer_thumbnails;
  // The layer fingerprints the panel last brought the compositor's entries
  // up to date for (or waited on the canvas for), so that a refresh that
  // could not help is not tried again every frame.
  std::optional<uint64_t> thumbnail_refresh_key;
  LayerThumbnailJob thumbnail_job;

  // --- View ---
  CanvasView view;
  ScreenRect canvas_rect;
  // Bounding box of the document's four corners on the screen, latest frame.
  ScreenRect document_screen_box;
  bool view_centred = false;
  // The canvas's size and the view the start-up fit gave. While the window
  // lays itself out (its canvas changing size from frame to frame) and the
  // view stays as that fit left it, the page is fitted again: fitted once in
  // the first frame, it kept the zoom of a canvas still being laid out. Once
  // the size held two frames running, a later resize keeps the view.
  ScreenRect auto_fit_rect;
  CanvasView auto_fit_view;
  int auto_fit_steady_frames = 0;
  bool auto_fit_open = true;
  // The canvas's pointer signals, kept from frame to frame.
  PointerTracker canvas_pointer;
  bool show_grid = false;
  bool show_rulers = false;  // the rulers, and with them every guide interaction
  bool snap_to_grid = false;
  float grid_step = 25.0f;  // document px; a step <= 0 means no grid and no snapping
  bool onion_skin = false;

  // --- Tool settings ---
  Tool tool = Tool::Brush;
  Rgba current_color{20, 20, 30, 255};
  float brush_width = 6.0f;     // 1 to 40
  float eraser_size = 24.0f;    // 4 to 80
  bool eraser_partial = false;  // Partial (true) or Object
  float hardness = 0.8f;
  float retouch_strength = 0.5f;
  float pressure_strength = 0.8f;
  float stabilization = 0.5f;
  bool shape_fill = false;
  uint32_t polygon_sides = 6;
  uint32_t symmetry_axes = 4;
  SymmetryMode symmetry_mode = SymmetryMode::Radial;
  float text_size = 28.0f;
  TextFont text_font = TextFont::Proportional;
  std::optional<std::string> system_font_family;
  bool text_bold = false;
  bool text_italic = false;
  float text_line_height = 1.25f;
  float text_letter_spacing = 0.0f;
  TextAlign text_align = TextAlign::Left;
  float text_outline_width = 0.0f;
  Rgba text_outline_color{255, 255, 255, 255};
  std::optional<TextShadow> text_shadow;
  std::optional<TextArc> text_arc;
  uint8_t cutout_tolerance = 32;
  bool cutout_global = false;
  bool cutout_refine_edges = false;
  std::optional<RetouchMode> retouch_mode;
  bool mask_edit_mode = false;  // paint into the active layer's mask
  // The layer mask editing was turned on for (app/commands/layers/mask_edit_mode.hpp).
  std::optional<uint64_t> mask_edit_layer;
  GradientKind gradient_kind = GradientKind::Linear;
  std::optional<Vec2> clone_source;  // document point of the Clone stamp and Healing brush
  // The custom tip of the Pixel brush; none paints round dabs.
  std::shared_ptr<const BrushStamp> brush_stamp;
  ToolOptionsInput tool_options;     // the options bar's field texts
  // Fractions of the selected image's pixel size: top-left, top-right,
  // bottom-right, bottom-left.
  std::array<Vec2, 4> perspective_corners{};
  std::optional<LoadedLut> loaded_lut;
  float lut_intensity = 1.0f;
  // True while the Before (hold) button keeps the last action undone.
  bool before_preview_active = false;
  ImageLookState image_look;
  // The canvas page colour and the background of every flattened render; the
  // View menu changes its R, G, B (alpha stays 255).
  Rgba document_background{250, 250, 252, 255};

  // --- Status ---
  StatusLine status;

  // --- Clipboard ---
  ElementClipboard clipboard;
  std::optional<CopiedStyle> copied_style;

  // --- Pending requests, served by a later frame ---
  std::optional<ExportPreview> export_preview;  // the Export preview window is open while set
  // Its builds: the one it awaits and those winding down (the destructor
  // waits for them).
  ExportPreviewJobs export_preview_jobs;
  // The replacement waiting for the answer to the unsaved-changes question,
  // which is shown while it is set.
  std::optional<DocumentReplacement> pending_replacement;
  // Why the close could not keep the unsaved work, shown with the question;
  // empty when the question is not about a close.
  std::string close_keep_error;
  // The user answered the close's question: the run ends without a copy.
  bool close_without_copy = false;

  // --- Caches, rebuilt on demand and never stored ---
  // Renewed by every install_document. The history revision starts again
  // from 0 with each document: a picture keyed by revision is keyed by this
  // too, so that it is never taken for one of another document.
  uint64_t document_generation = 0;
  CompositorCache compositor_cache;
  // The canvas's composite while an adjustment that reads the whole page
  // runs again (made on first use; waits for its job when destroyed, before
  // the cache above). `composite_job_generation` is the document generation
  // its job composes.
  std::unique_ptr<CompositeJob> composite_job;
  uint64_t composite_job_generation = 0;
  // What the composite texture and that job's picture were made from, for
  // showing a stroke over the texture while its composite is made.
  CompositeStamps composite_stamps;
  StrokeMeshCache stroke_mesh_cache;
  ImageTextureCache image_texture_cache;
  ImageUploads image_uploads;  // pictures whose textures are still being filled
  OnionTextures onion_textures;
  // The pixel selection on the canvas: the darkening texture and the outline
  // loops (document points), each with the mask generation it was built from.
  std::optional<TextureInfo> selection_overlay_texture;
  uint64_t selection_overlay_hash = 0;
  std::optional<std::vector<std::vector<Vec2>>> selection_outline;
  uint64_t selection_outline_hash = 0;
  // The document text atlas version last uploaded for the canvas.
  uint64_t text_atlas_version = 0;
  // Where the canvas and the panels put their pictures: the GPU store in the
  // running editor, a fake in tests, none when nothing may be uploaded.
  std::shared_ptr<TextureStore> textures;
  // Committed strokes kept on the GPU for the direct canvas drawing, and
  // what draws them on the toolkit's draw list (the same device); none
  // without a graphics context, and the canvas then maps meshes itself.
  std::unique_ptr<StrokeChunkCache> stroke_chunks;
  StrokeBufferDrawer* stroke_drawer = nullptr;
  // Each layer's committed strokes drawn once into a texture of the canvas's
  // size, for a device that maps vertices on the processor; none where
  // drawing the chunks every frame is cheaper.
  std::unique_ptr<StrokeTextureCache> stroke_textures;
  // The zoom of the last frame and when it last changed: while it keeps
  // changing (a zoom gesture) the stroke textures are drawn scaled.
  float texture_zoom = 0.0f;
  double texture_zoom_changed_at = -1.0e9;
  bool view_zooming = false;
  // Canvas frames since the last one woken by input: the window redraws
  // kFramesAfterInput of them whatever the stroke textures do.
  int canvas_frames_since_input = 0;
  // The canvas_key at which drawing element by element or composing ran out
  // of memory: the canvas does not try that way again until the document
  // changes, and says so once.
  std::optional<uint64_t> direct_draw_failed_key;
  std::optional<uint64_t> compose_failed_key;
  // What this frame asks of the window (cursor, screenshot); the runner reads
  // it after drawing.
  FrameOutput frame_output;

  // --- Windows ---
  bool new_from_template_open = false;
  bool shortcuts_open = false;
  bool multi_size_export_open = false;
  bool animation_open = false;
  std::optional<RefineKind> refine_kind;  // the refine window is open while set
  float refine_radius = 0.0f;
  bool style_presets_open = false;
  bool element_library_open = false;
  bool brush_library_open = false;
  // The name fields of the Brush library and Style presets windows: kept
  // between frames and openings, emptied by every Save.
  std::string brush_preset_name_input;
  std::string style_preset_name_input;
  bool histogram_open = false;
  bool lut_open = false;
  bool perspective_open = false;
  bool documentation_open = false;
  std::optional<ResizeDialogState> resize_dialog;
  // The native Edit menu's items; none in a bare App, whose native-menu
  // queue is then never read.
  std::optional<NativeMenuIds> native_menu_ids;

  // --- Working copies of the settings (the settings defaults until loaded) ---
  // The whole settings as kept and written in the background (app_settings.hpp);
  // none until app_new or the first use makes them.
  std::shared_ptr<KeptSettings> kept_settings;
  std::vector<Rgb> palette;
  Keybindings keybindings = Keybindings::defaults();
  std::optional<BindableTool> rebinding_tool;
  std::optional<ShortcutCommand> rebinding_command;
  std::vector<StylePreset> style_presets;
  std::vector<BrushPreset> brush_presets;
  std::set<std::string> collapsed_toolbar_groups{"composition", "local_effects", "photo_retouch"};
  float layers_panel_width = kDefaultLayersPanelWidth;
  // A width change waiting to be written once no pointer button is held.
  bool layers_panel_width_unsaved = false;
  std::vector<ExportProfile> export_profiles;
  ThemeChoice theme_choice = ThemeChoice::System;

  // --- Environment and interface state of the running editor ---
  // Where per-user files live (not owned; the process environment unless a
  // test gives another).
  const Env* env = &process_env();
  PanelLayout panel_layout;
  // What the panels drew in the current frame, for tests and MORV_UI_TRACE.
  WidgetRecorder widget_trace;
  // The open, save and folder dialogs; set by app_new (none: every dialog
  // counts as cancelled).
  std::shared_ptr<FileDialogs> file_dialogs;
  // The desktop's clipboard, read by the picture paste; set by app_new
  // (none: the clipboard holds no picture).
  std::shared_ptr<SystemClipboard> system_clipboard;
  // Commands built by other parts, reached from the keyboard and the native menu.
  CommandHooks command_hooks = default_command_hooks();
  // The theme last given to the toolkit; none before the first frame.
  std::optional<ThemeChoice> applied_theme;

  // --- Export settings, kept while the program runs ---
  ExportFormat export_format = ExportFormat::Png;
  uint8_t jpeg_quality = 90;
  bool scale_half = false;
  bool scale_1 = true;
  bool scale_2 = true;
  bool scale_3 = false;
  bool custom_enabled = false;
  std::string custom_width;
  std::string profile_name;

  // --- Fonts ---
  std::shared_ptr<FontRegistry> font_registry;
  // Lays out and rasterises document text for the compositor and the canvas
  // (app/document_text.hpp makes both on first use).
  std::shared_ptr<TextEngine> text_engine;
};

// Frees `value` once the editor rests (App::freed_at_rest).
template <class T>
void free_at_rest(App& app, T value) {
  app.freed_at_rest.push_back(std::make_shared<T>(std::move(value)));
}
// Hands what waits in App::freed_at_rest to the disposer.
void hand_freed_to_disposer(App& app);
// One frame more with something waiting to be freed: past
// App::kFramesHoldingFreed of them it goes to the disposer anyway.
void count_frame_holding_freed(App& app);

}  // namespace morv
