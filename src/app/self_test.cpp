#include <ostream>

#include "app/cli.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "platform/os/env.hpp"
#include "platform/os/file_io.hpp"
#include "platform/os/font_database_fc.hpp"

namespace morv {
namespace {

constexpr const char* kPrefix = "[sandbox-selftest] ";

// Creates the per-user folder, writes "ok", reads it back, removes the file
// whatever happened; the folder stays.
bool disk_round_trip(const std::string& folder) {
  const std::string path = folder + "/sandbox-selftest.tmp";
  bool ok = false;
  if (create_private_folders(folder) && write_file_atomically(path, "ok", NewFileMode::Private)) {
    const auto back = read_whole_file(path);
    ok = back && *back == "ok";
  }
  std::remove(path.c_str());
  return ok;
}

}  // namespace

int run_self_test(const Env& env, const FontDatabase& fonts,
                  const std::function<bool(std::string_view family)>& load_ui_family,
                  std::ostream& out) {
  out << kPrefix << "langue détectée : " << language_debug_name(current_language()) << "\n";
  const std::vector<std::string> families = fonts.families();
  out << kPrefix << "polices système énumérées : " << families.size() << "\n";

  size_t ok = 0, failed = 0;
  // Every family, each into a fresh toolkit context without a window: a face
  // the interface cannot draw must be refused, never abort the editor, and
  // an atlas rebuilt with all of them would grow with the square of their
  // number.
  for (const std::string& family : families) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    io.Fonts->Build();
    (load_ui_family(family) ? ok : failed) += 1;
    ImGui::NewFrame();
    ImGui::Render();
    ImGui::DestroyContext(context);
  }
  out << kPrefix << "octets de police chargés : " << ok << " ok / " << failed << " échec (sur "
      << ok + failed << " testées)\n";

  if (const auto folder = env.user_folder(Env::Folder::Config)) {
    out << kPrefix << "écriture/lecture disque (dossier utilisateur) : "
        << (disk_round_trip(*folder) ? "ok" : "ÉCHEC") << "\n";
  } else {
    out << kPrefix << "écriture/lecture disque : ÉCHEC (HOME absent)\n";
  }
  out << kPrefix << "terminé.\n";
  return 0;
}

}  // namespace morv
