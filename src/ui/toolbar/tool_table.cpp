/*
 * Keeps the fixed facts about the tools in constant tables and hands them out through small lookup
 * functions. Two tables, groups and entries, follow the strip's display order; tool_descriptions
 * joins them into fresh groups with texts in the current language. The third holds colour, glyph
 * and key binding in the order of the Tool values, and tool_colour, tool_glyph and tool_binding
 * index it directly. Because the orders differ, a new tool needs a row in both the entry table and
 * the look table, each at its own right place. No state changes here, so calls can come in any
 * order.
 */
#include "ui/toolbar/tool_table.hpp"

#include "base/i18n.hpp"

namespace morv {
namespace {

// The three fields have the same type, so texts swapped by mistake still compile; the order must
// stay id, French, English, as in the calls to tr.
struct GroupRow {
  std::string_view id, fr, en;
};

// A row's position is the group number used in kEntries, so moving or inserting a row means
// renumbering the entries. The "shapes" id must stay equal to kShapesGroupId, or show_toolbar
// would lay that group out as an ordinary collapsible one. Ids are also what the saved collapsed
// state refers to, so renaming one loses that state for its group.
constexpr std::array<GroupRow, kToolGroupCount> kGroups{{
    {"navigation", "Navigation", "Navigation"},
    {"drawing", "Dessin", "Drawing"},
    {"photo_retouch", "Retouche photo", "Photo retouch"},
    {"shapes", "Formes", "Shapes"},
    {"pen_text", "Plume & Texte", "Pen & Text"},
    {"local_effects", "Effets locaux", "Local effects"},
    {"composition", "Composition", "Composition"},
}};

// Group and entry order of the strip.
struct EntryRow {
  // Index into kGroups, from 0 to 6. tool_descriptions uses it without a bounds check.
  size_t group;
  Tool tool;
  std::string_view name_fr, name_en, description_fr, description_en;
};

// Within a group, buttons appear in row order. Too many rows fail to compile, but too few do not:
// the remainder is zero-filled and would show up as nameless extra buttons in group 0. The groups
// hold 2, 5, 6, 6, 2, 7 and 3 tools, 31 in all. A letter in brackets goes with a binding in
// kLooks, so the two need to be changed together.
constexpr std::array<EntryRow, kToolCount> kEntries{{
    {0, Tool::Select, "Sélection (V)", "Select (V)",
     "Sélectionner, déplacer, redimensionner et tourner des éléments",
     "Select, move, resize and rotate elements"},
    {0, Tool::Hand, "Main (H)", "Hand (H)", "Déplacer la vue · ou Espace + glisser",
     "Pan the view · or Space + drag"},
    {1, Tool::Brush, "Pinceau (B)", "Brush (B)", "Trait à main levée, épaisseur selon la vitesse",
     "Freehand stroke, width follows speed"},
    {1, Tool::Pencil, "Crayon", "Pencil",
     "Comme le pinceau, avec le préréglage « Crayon fin » (trait fin, bord net) déjà appliqué",
     "Same as the brush, with the “Fine pencil” preset (thin, hard edge) already applied"},
    {1, Tool::Eraser, "Gomme (E)", "Eraser (E)", "Efface les traits survolés du calque actif",
     "Erases hovered strokes on the active layer"},
    {1, Tool::PaintBucket, "Pot de peinture (G)", "Paint bucket (G)",
     "Remplit une zone fermée de la couleur courante",
     "Fills a closed area with the current color"},
    {1, Tool::Eyedropper, "Pipette (I)", "Eyedropper (I)", "Prélève une couleur du dessin",
     "Picks a color from the drawing"},
    {2, Tool::PixelBrush, "Pinceau pixel", "Pixel brush",
     "Peint des pixels (dureté réglable) dans le calque actif — comme GIMP/Photoshop",
     "Paints pixels (adjustable hardness) on the active layer — like GIMP/Photoshop"},
    {2, Tool::PixelEraser, "Gomme pixel", "Pixel eraser",
     "Efface des pixels (retire de l'alpha) dans le calque actif",
     "Erases pixels (removes alpha) on the active layer"},
    {2, Tool::Airbrush, "Aérographe", "Airbrush",
     "Dépose en continu tant que le clic est maintenu, même immobile",
     "Deposits continuously while held, even without moving"},
    {2, Tool::CloneStamp, "Tampon de clonage", "Clone stamp",
     "⌥+clic = définir la source ; glisser = peindre en recopiant depuis la source",
     "⌥+click = set source; drag = paint by copying from the source"},
    {2, Tool::HealingBrush, "Correcteur", "Healing brush",
     "⌥+clic = définir la source ; glisser = recopie la texture en s'adaptant à la couleur "
     "environnante",
     "⌥+click = set source; drag = copies texture while blending toward the surrounding color"},
    {2, Tool::Cutout, "Détourage", "Cutout",
     "Clic sur le fond à retirer : détoure en un clic (masque de calque, 100% local)",
     "Click the background to remove: one-click cutout (layer mask, 100% local)"},
    {3, Tool::Line, "Ligne (L)", "Line (L)", "Segment droit · Maj = horizontale/verticale",
     "Straight segment · Shift = horizontal/vertical"},
    {3, Tool::Arrow, "Flèche (A)", "Arrow (A)", "Segment avec pointe · idéal pour annoter",
     "Segment with tip · great for annotating"},
    {3, Tool::Rectangle, "Rectangle (R)", "Rectangle (R)",
     "Rectangle · Maj = carré · option Rempli", "Rectangle · Shift = square · Filled option"},
    {3, Tool::Ellipse, "Ellipse (O)", "Ellipse (O)", "Ellipse · Maj = cercle · option Rempli",
     "Ellipse · Shift = circle · Filled option"},
    {3, Tool::Polygon, "Polygone", "Polygon", "Polygone régulier · nombre de côtés réglable",
     "Regular polygon · adjustable side count"},
    {3, Tool::Star, "Étoile", "Star", "Étoile · nombre de branches réglable",
     "Star · adjustable point count"},
    {4, Tool::Pen, "Plume (P)", "Pen (P)",
     "Chemin de Bézier · clic = sommet, glissé = courbe ; Entrée valide",
     "Bézier path · click = vertex, drag = curve; Enter confirms"},
    {4, Tool::Text, "Texte (T)", "Text (T)", "Cliquer pour écrire ; double-clic pour éditer",
     "Click to write; double-click to edit"},
    {5, Tool::Dodge, "Densité -", "Dodge", "Éclaircit progressivement les pixels survolés",
     "Progressively lightens the pixels under the brush"},
    {5, Tool::Burn, "Densité +", "Burn", "Assombrit progressivement les pixels survolés",
     "Progressively darkens the pixels under the brush"},
    {5, Tool::SpongeSaturate, "Éponge (saturer)", "Sponge (saturate)",
     "Augmente la saturation locale", "Increases local color saturation"},
    {5, Tool::SpongeDesaturate, "Éponge (désaturer)", "Sponge (desaturate)",
     "Diminue la saturation locale (vers le gris)",
     "Decreases local color saturation (toward gray)"},
    {5, Tool::LocalBlur, "Flou localisé", "Local blur",
     "Adoucit les détails sous le pinceau (moyenne 3×3)",
     "Softens detail under the brush (3×3 average)"},
    {5, Tool::LocalSharpen, "Netteté localisée", "Local sharpen",
     "Accentue le contraste local sous le pinceau", "Boosts local contrast under the brush"},
    {5, Tool::Smudge, "Estompe", "Smudge", "Pousse la couleur le long du glissé, comme du doigt",
     "Pushes color along the drag, like a finger in wet paint"},
    {6, Tool::Measure, "Règle", "Measure",
     "Glisser affiche la distance (px) et l'angle — n'affecte jamais le document",
     "Drag to show distance (px) and angle — never touches the document"},
    {6, Tool::Symmetry, "Miroir", "Symmetry",
     "Dessin répété par rotation autour du centre (nombre d'axes réglable)",
     "Drawing repeated by rotation around the center (adjustable axis count)"},
    {6, Tool::Gradient, "Dégradé", "Gradient",
     "Glisser sur une forme pleine sélectionnée pose les points du dégradé",
     "Drag over a selected filled shape to place the gradient points"},
}};

struct ToolLook {
  Rgba colour;
  // Two tools may share a glyph, as Brush and PixelBrush do, so a glyph does not identify a tool.
  char32_t glyph;
  // Empty for a tool without a single-key shortcut; tool_hover_text then leaves out its second
  // line. Names can differ between the enums: PaintBucket is bound as Bucket and Hand as Pan.
  std::optional<BindableTool> binding;
};

// Indexed by the Tool value.
constexpr std::array<ToolLook, kToolCount> kLooks{{
    {{47, 111, 237, 255}, 0xE1DC, BindableTool::Select},     // Select
    {{242, 153, 74, 255}, 0xE6F0, BindableTool::Brush},      // Brush
    {{181, 131, 61, 255}, 0xE3B4, std::nullopt},             // Pencil
    {{235, 87, 87, 255}, 0xE21E, BindableTool::Eraser},      // Eraser
    {{224, 122, 31, 255}, 0xE6F0, std::nullopt},             // PixelBrush
    {{232, 140, 61, 255}, 0xE7E4, std::nullopt},             // Airbrush
    {{211, 63, 63, 255}, 0xE21E, std::nullopt},              // PixelEraser
    {{155, 81, 224, 255}, 0xEA48, std::nullopt},             // CloneStamp
    {{192, 57, 43, 255}, 0xE56E, std::nullopt},              // HealingBrush
    {{39, 174, 96, 255}, 0xE6D2, BindableTool::Line},        // Line
    {{33, 150, 83, 255}, 0xE092, BindableTool::Arrow},       // Arrow
    {{30, 142, 110, 255}, 0xE3F0, BindableTool::Rectangle},  // Rectangle
    {{22, 160, 133, 255}, 0xE18A, BindableTool::Ellipse},    // Ellipse
    {{46, 181, 124, 255}, 0xE6D0, std::nullopt},             // Polygon
    {{61, 195, 142, 255}, 0xE46A, std::nullopt},             // Star
    {{194, 64, 92, 255}, 0xE48A, BindableTool::Text},        // Text
    {{216, 74, 124, 255}, 0xE3AC, BindableTool::Pen},        // Pen
    {{0, 172, 193, 255}, 0xE392, BindableTool::Bucket},      // PaintBucket
    {{0, 150, 136, 255}, 0xE568, BindableTool::Eyedropper},  // Eyedropper
    {{91, 141, 239, 255}, 0xE298, BindableTool::Pan},        // Hand
    {{124, 77, 196, 255}, 0xEAE0, std::nullopt},             // Cutout
    {{232, 180, 42, 255}, 0xE472, std::nullopt},             // Dodge
    {{199, 90, 30, 255}, 0xE242, std::nullopt},              // Burn
    {{30, 136, 199, 255}, 0xE210, std::nullopt},             // SpongeSaturate
    {{107, 124, 147, 255}, 0xE566, std::nullopt},            // SpongeDesaturate
    {{142, 155, 232, 255}, 0xE192, std::nullopt},            // LocalBlur
    {{75, 90, 199, 255}, 0xE4B0, std::nullopt},              // LocalSharpen
    {{176, 122, 78, 255}, 0xE23E, std::nullopt},             // Smudge
    {{61, 139, 110, 255}, 0xE6B8, std::nullopt},             // Measure
    {{160, 78, 166, 255}, 0xEA6E, std::nullopt},             // Symmetry
    {{224, 90, 142, 255}, 0xEB42, std::nullopt},             // Gradient
}};

// The remainder keeps the index inside the table: valid values, 0 to 30, are unchanged, and 31
// would wrap to row 0. The reference points into a constant with static lifetime, so it stays
// valid after the call.
const ToolLook& look(Tool tool) { return kLooks[static_cast<size_t>(tool) % kToolCount]; }

}  // namespace

// Builds the whole list anew on each call, so a language change takes effect at the next call; a
// caller that keeps the result keeps the old language.
std::vector<ToolGroup> tool_descriptions() {
  std::vector<ToolGroup> groups;
  groups.reserve(kGroups.size());
  // All groups must exist before the entries are handed out, since the next loop reaches them by
  // index. The id is copied untranslated, and the entry list starts empty.
  for (const GroupRow& g : kGroups) groups.push_back({g.id, tr(g.fr, g.en), {}});
  for (const EntryRow& e : kEntries) {
    // Appending preserves the table's order: the row {3, Tool::Star} goes to groups[3], "shapes",
    // and lands last, after Polygon.
    groups[e.group].entries.push_back(
        {tr(e.name_fr, e.name_en), e.tool, tr(e.description_fr, e.description_en)});
  }
  return groups;
}

Rgba tool_colour(Tool tool) { return look(tool).colour; }

char32_t tool_glyph(Tool tool) { return look(tool).glyph; }

std::optional<BindableTool> tool_binding(Tool tool) { return look(tool).binding; }

// Must name the same tools as group 3 of kEntries, because shapes_button relies on both. A tool
// listed only here would not be found among the group's entries, and the shapes button would
// vanish while that tool is current. A tool listed only in the group would leave the button
// showing Rectangle, not marked as current.
bool is_shape_tool(Tool tool) {
  switch (tool) {
    case Tool::Line:
    case Tool::Arrow:
    case Tool::Rectangle:
    case Tool::Ellipse:
    case Tool::Polygon:
    case Tool::Star:
      return true;
    // A newly added Tool value lands here without a compiler warning, so a new shape needs its own
    // case above.
    default:
      return false;
  }
}

}  // namespace morv
