/*
 * Builds the settings failure text and finds it again by its label inside a longer status line, so
 * the rest of that line survives.
 */
#include "app/settings_report.hpp"

#include "app/app.hpp"
#include "base/i18n.hpp"
#include "base/labelled.hpp"

namespace morv {
namespace {

constexpr std::string_view kLabelFr = "Impossible d'enregistrer les réglages";
constexpr std::string_view kLabelEn = "Couldn't save the settings";

}  // namespace

std::string settings_save_failure(std::string_view detail) {
  return labelled(tr(kLabelFr, kLabelEn), detail);
}

void retell_settings_failure(App& app) {
  if (!app.status.message) return;
  std::string& message = *app.status.message;
  // Searched with an empty detail, so whatever detail follows the label stays as it was first
  // written.
  const std::string other = labelled(current_language() == Language::En ? kLabelFr : kLabelEn, "");
  const size_t at = message.find(other);
  if (at == std::string::npos) return;
  message.replace(at, other.size(), labelled(tr(kLabelFr, kLabelEn), ""));
}

void report_settings_save_after_command(App& app, const Status& saved) {
  if (saved) return;
  const std::string failure = settings_save_failure(saved.error());
  if (!app.status.message) {
    app.set_error(failure);
    return;
  }
  // Must come before the comparison below: a failure told in the other language would not match
  // and would be added twice.
  retell_settings_failure(app);
  // Each write that fails for the same reason would say it again.
  if (!app.status.message->ends_with(failure)) *app.status.message += " · " + failure;
  app.status.error = true;
}

}  // namespace morv
