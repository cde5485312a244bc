// The two starter templates: their names and sizes, and the new document each
// starts with its ready-made content to customise.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "app/files/starter_template.hpp"

namespace morv {

class App;

inline constexpr std::array<StarterTemplate, 2> kStarterTemplates{
    StarterTemplate::InstagramPromoPost, StarterTemplate::FacebookBanner};

struct TemplateSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// The display name in the current language.
std::string_view starter_template_name(StarterTemplate kind);
TemplateSize starter_template_size(StarterTemplate kind);

// Replaces the document by a new one of width × height (new_document) and adds
// the template's content to its single layer, each element its own undoable
// edit, texts in the current language. Reports "Modèle chargé avec du contenu
// à personnaliser." / "Template loaded with content to customize.".
void load_starter_template(App& app, StarterTemplate kind, uint32_t width, uint32_t height);

}  // namespace morv
