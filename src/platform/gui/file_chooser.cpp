// Sections: drawing one frame of the chooser · the chooser's own loop on a
// second toolkit context · choosing zenity or the chooser.
#include "platform/gui/file_chooser.hpp"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cfloat>

#include "backends/imgui_impl_opengl3.h"
#include "backends/imgui_impl_sdl.h"
#include "base/i18n.hpp"
#include "imgui.h"
#include "imgui_stdlib.h"
#include "platform/os/process_runner.hpp"
#include "base/text_util.hpp"

namespace morv {
namespace {

// --- Drawing ---

std::string chooser_title(ChooserMode mode) {
  switch (mode) {
    case ChooserMode::Open:
      return std::string(tr("Ouvrir", "Open"));
    case ChooserMode::Save:
      return std::string(tr("Enregistrer", "Save"));
    case ChooserMode::Folder:
      return std::string(tr("Choisir un dossier", "Choose a folder"));
  }
  return {};
}

// Joins the filters with ", " and their extensions with spaces: a filter named "Images" with png
// and jpg reads "Images (*.png *.jpg)".
std::string filter_description(const std::vector<FileFilter>& filters) {
  std::string text;
  for (const FileFilter& filter : filters) {
    if (!text.empty()) text += ", ";
    text += filter.name + " (";
    for (size_t i = 0; i < filter.extensions.size(); ++i) {
      if (i > 0) text += " ";
      text += "*." + filter.extensions[i];
    }
    text += ")";
  }
  return text;
}

// Needs a pending overwrite, which it dereferences unchecked; draw_file_chooser tests for it
// first. None means either no answer yet or a refusal: after a refusal the pending path is gone,
// so the next frame draws the list again.
std::optional<std::string> draw_overwrite_question(FileChooserModel& chooser) {
  const std::string& path = *chooser.pending_overwrite();
  const std::string shown = utf8_lossy(path);
  // The path goes in as an argument, never as the format, so a "%" in a file name is shown as it
  // is.
  ImGui::TextWrapped("%s", shown.c_str());
  ImGui::TextUnformatted(std::string(tr("Ce fichier existe déjà. Le remplacer ?",
                                        "This file already exists. Replace it?"))
                             .c_str());
  // Escape here only drops the question. The chooser stays open, because draw_file_chooser returns
  // before its own Escape test.
  if (ImGui::Button(std::string(tr("Annuler", "Cancel")).c_str()) ||
      ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) {
    chooser.cancel_overwrite();
    return std::nullopt;
  }
  ImGui::SameLine();
  if (ImGui::Button(std::string(tr("Remplacer", "Replace")).c_str())) {
    return chooser.confirm_overwrite();
  }
  return std::nullopt;
}

// The list of entries; returns an answer when a double click gave one.
std::optional<std::string> draw_entries(FileChooserModel& chooser, float height) {
  std::optional<std::string> answer;
  ImGui::BeginChild("entries", ImVec2(0.0f, height), true);
  const auto& entries = chooser.entries();
  // Holds the double-clicked index until the loop is over, since `entries` refers to the model's
  // own vector.
  std::optional<size_t> activated;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string label = utf8_lossy(entries[i].name);
    if (entries[i].folder) label += "/";
    // The toolkit hides what follows "##" but counts it in the widget's identity, so two names
    // that look the same once shown lossily stay distinct. A folder "a" at index 2 becomes "a/##2"
    // and shows as "a/".
    label += "##" + std::to_string(i);
    const bool selected = chooser.selected() == i;
    // The flag makes the row report the second click of a double click too, so the entry is
    // selected first and then activated.
    if (ImGui::Selectable(label.c_str(), selected, ImGuiSelectableFlags_AllowDoubleClick)) {
      chooser.select(i);
      if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) activated = i;
    }
  }
  ImGui::EndChild();
  // After the list is drawn: entering a folder replaces the entries.
  if (activated) answer = chooser.activate(*activated);
  return answer;
}

}  // namespace

ChooserAnswer draw_file_chooser(FileChooserModel& chooser) {
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
  ImGui::SetNextWindowSize(io.DisplaySize);
  const std::string title = chooser_title(chooser.mode());
  ImGui::Begin(title.c_str(), nullptr,
               ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
  ChooserAnswer answer;
  // While the question stands, neither the list nor the name field is drawn, so the folder and
  // name cannot change beneath it. This early return needs its own End to match Begin.
  if (chooser.pending_overwrite()) {
    if (auto path = draw_overwrite_question(chooser)) answer = {ChooserAnswer::Kind::Chosen, *path};
    ImGui::End();
    return answer;
  }

  if (ImGui::Button(std::string(tr("Dossier parent", "Parent folder")).c_str())) {
    chooser.open_parent();
  }
  ImGui::SameLine();
  const std::string folder = utf8_lossy(chooser.folder());
  ImGui::TextUnformatted(folder.c_str());
  if (!chooser.filters().empty()) {
    ImGui::TextDisabled("%s", filter_description(chooser.filters()).c_str());
  }

  const ImGuiStyle& style = ImGui::GetStyle();
  // Rows kept free under the list: the message and the buttons, plus the name field when saving.
  // With 400 px available, rows of 25 and a spacing of 4, a save leaves 400 - 75 - 4 = 321 px for
  // the list.
  const float rows_below = chooser.mode() == ChooserMode::Save ? 3.0f : 2.0f;
  const float list_height = ImGui::GetContentRegionAvail().y -
                            rows_below * ImGui::GetFrameHeightWithSpacing() - style.ItemSpacing.y;
  if (auto path = draw_entries(chooser, list_height)) {
    answer = {ChooserAnswer::Kind::Chosen, *path};
  }

  if (chooser.mode() == ChooserMode::Save) {
    ImGui::TextUnformatted(std::string(tr("Nom :", "Name:")).c_str());
    ImGui::SameLine();
    // A tiny negative width stretches the field to the right edge of the window.
    ImGui::SetNextItemWidth(-FLT_MIN);
    ImGui::InputText("##name", &chooser.name);
  }
  // Drawn even when empty, so the message keeps its row and the buttons do not jump when a text
  // appears.
  ImGui::TextUnformatted(chooser.message().c_str());

  if (ImGui::Button(std::string(tr("Annuler", "Cancel")).c_str()) ||
      ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) {
    answer = {ChooserAnswer::Kind::Cancelled, {}};
  }
  ImGui::SameLine();
  if (ImGui::Button("OK") || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter))) {
    // accept gives none when it entered a folder, refused the name or raised the overwrite
    // question. The answer is then left alone, and the next frame shows the model's new state.
    if (auto path = chooser.accept()) answer = {ChooserAnswer::Kind::Chosen, *path};
  }
  ImGui::End();
  return answer;
}

// --- The chooser's own loop ---

namespace {

// After input the toolkit needs a few frames to settle hover and activation;
// otherwise the loop sleeps until the next event.
constexpr int kFramesAfterInput = 3;
// Upper bound of one sleep in milliseconds: without events the loop still draws about two frames a
// second.
constexpr int kIdleWaitMs = 500;

// The caller's context and the GL state the chooser's drawing changes.
struct OuterState {
  ImGuiContext* context = nullptr;
  // The inner renderer backend writes its own texture id into the shared atlas, so the caller's id
  // has to be kept here.
  ImTextureID font_texture = nullptr;
  // The caller is in the middle of a frame, during which the toolkit holds the atlas locked. The
  // chooser's frames lock and unlock the same atlas, so the flag must be put back for the caller.
  bool atlas_locked = false;
  GLint viewport[4] = {0, 0, 0, 0};
  GLfloat clear_color[4] = {0, 0, 0, 0};
};

}  // namespace

// Saves the caller's state, switches to a second context, loops until the answer is no longer
// Waiting, then undoes the steps. The model is taken by value, so its folder, selection and typed
// name last for this one call.
std::optional<std::string> InAppFileDialogs::run(FileChooserModel chooser) {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  SDL_GLContext gl = SDL_GL_GetCurrentContext();
  ImGuiContext* outer_context = ImGui::GetCurrentContext();
  // Leaves before anything has been changed, so there is nothing to restore.
  if (!window || !gl || !outer_context) return std::nullopt;

  OuterState outer;
  outer.context = outer_context;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  outer.font_texture = atlas->TexID;
  outer.atlas_locked = atlas->Locked;
  // A copy, not a reference: GetStyle speaks for the current context, which is about to change.
  const ImGuiStyle style = ImGui::GetStyle();
  glGetIntegerv(GL_VIEWPORT, outer.viewport);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, outer.clear_color);

  // The same fonts and look as the editor; the atlas is shared, its texture
  // is the chooser's own while it runs.
  ImGuiContext* inner = ImGui::CreateContext(atlas);
  ImGui::SetCurrentContext(inner);
  ImGui::GetStyle() = style;
  // Without a settings file the chooser's window is neither loaded from nor written into the
  // caller's saved layout.
  ImGui::GetIO().IniFilename = nullptr;
  atlas->Locked = false;
  // The backends attach to the current context, so they start after the switch and must be shut
  // down while `inner` is still current.
  ImGui_ImplSDL2_InitForOpenGL(window, gl);
  ImGui_ImplOpenGL3_Init("#version 330 core");

  ChooserAnswer answer;
  std::optional<SDL_Event> requeued;
  std::optional<ImVec2> pointer;
  // Starts above zero so that the chooser is drawn at once, before any input arrives.
  int frames_due = kFramesAfterInput;
  while (answer.kind == ChooserAnswer::Kind::Waiting) {
    if (frames_due == 0) {
      // With a null event SDL only waits and leaves the event queued, so the poll below still
      // reads it. An event then raises the count to 3, giving three frames before the next sleep;
      // a timeout gives just one.
      SDL_WaitEventTimeout(nullptr, kIdleWaitMs);
      frames_due = 1;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      frames_due = kFramesAfterInput;
      const bool close = e.type == SDL_QUIT ||
                         (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
      if (close) {
        // Kept aside until the loop has ended: pushed back now, it would be polled again right
        // here. The rest of the queue is still drained, and the test after the poll loop leaves
        // without drawing another frame.
        requeued = e;
        answer.kind = ChooserAnswer::Kind::Cancelled;
        continue;
      }
      // Motion events carry the pointer even where the global state lags.
      if (e.type == SDL_MOUSEMOTION) {
        pointer = ImVec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      }
      ImGui_ImplSDL2_ProcessEvent(&e);
    }
    if (answer.kind != ChooserAnswer::Kind::Waiting) break;
    --frames_due;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // Must come after the SDL backend's NewFrame, which sets the pointer position itself, and
    // before the toolkit's NewFrame, which reads it.
    if (pointer) ImGui::GetIO().MousePos = *pointer;
    ImGui::NewFrame();
    answer = draw_file_chooser(chooser);
    ImGui::Render();
    const ImGuiIO& io = ImGui::GetIO();
    // The viewport is in framebuffer pixels: a display of 1280 x 720 at scale 2 gives 2560 x 1440.
    glViewport(0, 0, static_cast<int>(io.DisplaySize.x * io.DisplayFramebufferScale.x),
               static_cast<int>(io.DisplaySize.y * io.DisplayFramebufferScale.y));
    const ImVec4 bg = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    glClearColor(bg.x, bg.y, bg.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(window);
  }

  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(inner);
  // Destroying the current context leaves none current, so the caller's is set afterwards; the
  // input calls below then act on it.
  ImGui::SetCurrentContext(outer.context);
  // Restored only after the renderer's shutdown, which clears the id in the shared atlas.
  atlas->TexID = outer.font_texture;
  atlas->Locked = outer.atlas_locked;
  glViewport(outer.viewport[0], outer.viewport[1], outer.viewport[2], outer.viewport[3]);
  glClearColor(outer.clear_color[0], outer.clear_color[1], outer.clear_color[2],
               outer.clear_color[3]);
  // Keys and buttons released inside the chooser would stay held otherwise.
  ImGui::GetIO().ClearInputKeys();
  ImGui::GetIO().ClearInputCharacters();
  if (requeued) SDL_PushEvent(&*requeued);
  if (answer.kind != ChooserAnswer::Kind::Chosen) return std::nullopt;
  return answer.path;
}

std::optional<std::string> InAppFileDialogs::open_file(const std::vector<FileFilter>& filters) {
  return run(FileChooserModel(ChooserMode::Open, filters, starting_folder(env_)));
}

std::optional<std::string> InAppFileDialogs::save_file(const std::string& default_name,
                                                       const std::vector<FileFilter>& filters) {
  // The proposed name is split into the folder to open and the file name that fills the name
  // field.
  SaveProposal start = split_save_proposal(default_name, starting_folder(env_));
  return run(
      FileChooserModel(ChooserMode::Save, filters, std::move(start.folder), std::move(start.name)));
}

std::optional<std::string> InAppFileDialogs::pick_folder() {
  return run(FileChooserModel(ChooserMode::Folder, {}, starting_folder(env_)));
}

// --- Choosing ---

namespace {

// zenity's dialogs with the process runner they need.
class SystemZenityDialogs final : public FileDialogs {
 public:
  SystemZenityDialogs() : dialogs_(runner_) {}
  std::optional<std::string> open_file(const std::vector<FileFilter>& filters) override {
    return dialogs_.open_file(filters);
  }
  std::optional<std::string> save_file(const std::string& default_name,
                                       const std::vector<FileFilter>& filters) override {
    return dialogs_.save_file(default_name, filters);
  }
  std::optional<std::string> pick_folder() override { return dialogs_.pick_folder(); }
  bool answers_off_interface_thread() const override { return true; }

 private:
  // Must stay declared before dialogs_: members are built in declaration order, and dialogs_ is
  // constructed from the runner.
  PosixProcessRunner runner_;
  ZenityFileDialogs dialogs_;
};

}  // namespace

// zenity is looked up once, here, so installing or removing it later does not change the dialogs
// already made. Only the in-app chooser keeps a reference to `env`.
std::shared_ptr<FileDialogs> make_system_file_dialogs(const Env& env) {
  if (program_on_path("zenity", env)) return std::make_shared<SystemZenityDialogs>();
  return std::make_shared<InAppFileDialogs>(env);
}

}  // namespace morv
