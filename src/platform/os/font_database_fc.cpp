/*
 * Answers font queries from one fontconfig configuration, loaded at construction and destroyed
 * with the object. A query becomes a pattern, is completed by substitution and matched, and the
 * result is copied into a FontFace; the family list and the face count read the same
 * configuration. When loading fails config_ is null, and they answer no face, an empty list and
 * zero.
 */
#include "platform/os/font_database_fc.hpp"

#include <algorithm>

#include "base/num.hpp"

namespace morv {
namespace {

int fc_slant(FontSlant slant) {
  switch (slant) {
    case FontSlant::Upright:
      return FC_SLANT_ROMAN;
    case FontSlant::Italic:
      return FC_SLANT_ITALIC;
    case FontSlant::Oblique:
      return FC_SLANT_OBLIQUE;
  }
  return FC_SLANT_ROMAN;
}

// Tested from the highest constant down, so values between them fall to the lower one: with italic
// at 100 and oblique at 110, 105 gives Italic.
FontSlant from_fc_slant(int slant) {
  if (slant >= FC_SLANT_OBLIQUE) return FontSlant::Oblique;
  if (slant >= FC_SLANT_ITALIC) return FontSlant::Italic;
  return FontSlant::Upright;
}

const char* as_chars(const FcChar8* s) { return reinterpret_cast<const char*>(s); }

constexpr int kRegularWeight = 400;  // OpenType scale

}  // namespace

FontconfigDatabase::FontconfigDatabase() : config_(FcInitLoadConfigAndFonts()) {}

FontconfigDatabase::~FontconfigDatabase() {
  if (config_) FcConfigDestroy(config_);
}

std::optional<FontFace> FontconfigDatabase::match_face(const FontQuery& query) const {
  if (!config_) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return std::nullopt;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(query.family.c_str()));
  // fontconfig has its own weight scale: regular is 80 there, not 400.
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(query.weight));
  FcPatternAddInteger(pattern, FC_WIDTH, query.width);
  FcPatternAddInteger(pattern, FC_SLANT, fc_slant(query.slant));
  // Both substitutions must come before FcFontMatch: the first applies the configuration's rules,
  // such as family aliases, the second fills in properties still unset.
  FcConfigSubstitute(config_, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config_, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return std::nullopt;

  std::optional<FontFace> face;
  FcChar8* file = nullptr;
  // The string belongs to the match and is copied before that is destroyed. A match without a file
  // leaves `face` empty, so the caller gets nullopt.
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
    face.emplace();
    face->path = as_chars(file);
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) face->index = index;
    FcChar8* family = nullptr;
    // Asks for names by position until one is missing: with two names, n = 2 ends the loop.
    for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
      face->families.emplace_back(as_chars(family));
    }
    int slant = FC_SLANT_ROMAN;
    if (FcPatternGetInteger(match, FC_SLANT, 0, &slant) == FcResultMatch) {
      face->slant = from_fc_slant(slant);
    }
    double weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetDouble(match, FC_WEIGHT, 0, &weight) == FcResultMatch) {
      // Back to the OpenType scale: 80 becomes 400 and 200 becomes 700.
      face->weight = round_to<int>(FcWeightToOpenTypeDouble(weight));
    }
    // For a bold request on a family without a bold face, the synthetic-bold
    // rule answers the regular face labelled bold and asks the renderer to
    // thicken it: the face itself is regular, and the thickening is ours.
    FcBool embolden = FcFalse;
    // Must follow the weight above: a thickened regular face labelled 200 was just set to 700 and
    // goes back to 400 here.
    if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden) {
      face->weight = kRegularWeight;
    }
  }
  FcPatternDestroy(match);
  return face;
}

std::vector<std::string> FontconfigDatabase::families() const {
  std::vector<std::string> out;
  if (!config_) return out;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  // The empty pattern matches every font, and the object set limits each result to its family
  // names.
  FcFontSet* set = pattern && objects ? FcFontList(config_, pattern, objects) : nullptr;
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* family = nullptr;
      // Position 0 only: a face with several family names is listed under its first, while
      // match_face collects them all.
      if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch) {
        out.emplace_back(as_chars(family));
      }
    }
    FcFontSetDestroy(set);
  }
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  std::sort(out.begin(), out.end());
  // unique drops only neighbouring duplicates, hence the sort first.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

size_t FontconfigDatabase::face_count() const {
  if (!config_) return 0;
  // This set still belongs to the configuration, so unlike the one from FcFontList it must not be
  // destroyed here.
  const FcFontSet* set = FcConfigGetFonts(config_, FcSetSystem);
  return set && set->nfont > 0 ? static_cast<size_t>(set->nfont) : 0;
}

}  // namespace morv
