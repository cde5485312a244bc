#include "app/files/starter_templates.hpp"

#include <string>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "base/i18n.hpp"
#include "editing/shapes.hpp"

namespace morv {
namespace {

constexpr Rgba kWhite{255, 255, 255, 255};

// The Banner goes in as its own AddStroke edit: unlike a drawn shape, a
// template's colours are not the user's and stay out of the recent colours.
void add_banner(App& app, Vec2 centre, float size, Rgba color) {
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer) return;
  Stroke banner = build_stamp_stroke(StampShape::Banner, centre, size, color, 0.0f, true);
  banner.id = app.next_element_id++;
  banner.z = app.document.next_z;
  app.document.next_z += 1.0;
  app.history.push_edit(app.document, AddStroke{layer->id, std::move(banner)});
}

// Positions and sizes are fractions of the page, in 32-bit floats.
void add_promo_post(App& app, float w, float h) {
  add_background_rect(app, w, h, {30, 41, 59, 255});
  add_text_at(app, 0.08f * w, 0.28f * h, std::string(tr("Votre titre ici", "Your title here")),
              0.09f * h, kWhite);
  add_text_at(app, 0.08f * w, 0.44f * h,
              std::string(tr("Sous-titre ou accroche", "Subtitle or tagline")), 0.04f * h,
              {214, 219, 230, 255});
  add_banner(app, {0.28f * w, 0.75f * h}, 0.32f * w, {234, 88, 12, 255});
  add_text_at(app, 0.19f * w, 0.72f * h, "PROMO", 0.035f * h, kWhite);
}

void add_banner_page(App& app, float w, float h) {
  add_background_rect(app, w, h, {15, 76, 129, 255});
  add_text_at(app, 0.06f * w, 0.28f * h, std::string(tr("Nom de la marque", "Brand name")),
              0.16f * h, kWhite);
  add_text_at(app, 0.06f * w, 0.58f * h, std::string(tr("Votre slogan ici", "Your tagline here")),
              0.07f * h, {212, 226, 240, 255});
}

}  // namespace

std::string_view starter_template_name(StarterTemplate kind) {
  if (kind == StarterTemplate::FacebookBanner) return tr("Bannière Facebook", "Facebook banner");
  return tr("Post promo Instagram", "Instagram promo post");
}

TemplateSize starter_template_size(StarterTemplate kind) {
  if (kind == StarterTemplate::FacebookBanner) return {1200, 630};
  return {1080, 1080};
}

void load_starter_template(App& app, StarterTemplate kind, uint32_t width, uint32_t height) {
  new_document(app, width, height);
  // new_document holds the sides to its limits: the content follows the page.
  const float w = static_cast<float>(app.document.size.width);
  const float h = static_cast<float>(app.document.size.height);
  if (kind == StarterTemplate::FacebookBanner) {
    add_banner_page(app, w, h);
  } else {
    add_promo_post(app, w, h);
  }
  app.set_notice(tr("Modèle chargé avec du contenu à personnaliser.",
                    "Template loaded with content to customize."));
}

}  // namespace morv
