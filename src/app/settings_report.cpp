#include "app/settings_report.hpp"

#include "app/app.hpp"
#include "base/i18n.hpp"
#include "base/labelled.hpp"

namespace morv {

std::string settings_save_failure(std::string_view detail) {
  return labelled(tr("Impossible d'enregistrer les réglages", "Couldn't save the settings"), detail);
}

void report_settings_save_after_command(App& app, const Status& saved) {
  if (saved) return;
  const std::string failure = settings_save_failure(saved.error());
  if (!app.status.message) {
    app.set_error(failure);
    return;
  }
  // Each write that fails for the same reason would say it again.
  if (!app.status.message->ends_with(failure)) *app.status.message += " · " + failure;
  app.status.error = true;
}

}  // namespace morv
