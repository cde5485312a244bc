#include "app/settings_report.hpp"

#include "app/app.hpp"
#include "i18n.hpp"

namespace morv {

std::string settings_save_failure(std::string_view detail) {
  std::string text(tr("Impossible d'enregistrer les réglages", "Couldn't save the settings"));
  text += " : ";
  text += detail;
  return text;
}

void report_settings_save(App& app, const Status& saved) {
  if (!saved) app.set_error(settings_save_failure(saved.error()));
}

void report_settings_save_after_command(App& app, const Status& saved) {
  if (saved) return;
  if (!app.status.message) {
    app.set_error(settings_save_failure(saved.error()));
    return;
  }
  *app.status.message += " · " + settings_save_failure(saved.error());
  app.status.error = true;
}

}  // namespace morv
