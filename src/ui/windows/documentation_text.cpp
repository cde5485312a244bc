// The French prose of the documentation's explanatory sections.
#include "ui/windows/documentation_window.hpp"

namespace morv {
namespace {

// The gap between a section's opening paragraph and the text after it. The eraser section passes
// its own 4.0f, so changing this value leaves that section as it is.
constexpr float kAfterFirstParagraph = 4.0f;

}  // namespace

// Draws two paragraphs, first the problem and then the answer, in the order of the calls. The text
// does not pass through tr as the windows' labels do, so it is French whatever the interface
// language.
void documentation_why_section(App& app) {
  // The compiler joins neighbouring literals with nothing between them, so every piece but the
  // last must end in a space or two words run together. The source line ends are not line breaks
  // in the text.
  documentation_paragraph(
      app,
      "Morvantine est né d'un constat : les grands éditeurs d'images établis sont pensés "
      "d'abord pour un clavier et une souris — menus denses, cibles de clic minuscules, "
      "raccourcis indispensables pour travailler vite. Sur une tablette, un écran tactile ou "
      "un écran à stylet, cette densité devient fatigante : leurs outils sont comme un couteau "
      "de poche mal taillé pour le doigt.");
  documentation_space(kAfterFirstParagraph);
  // The gestures and tools are named here as plain text, with no tie to the code behind them:
  // renaming a tool elsewhere does not change this paragraph.
  documentation_paragraph(
      app,
      "Morvantine prend le chemin inverse : une barre d'outils aux grandes cibles, des gestes "
      "tactiles directs sur le canevas (pincer pour zoomer, glisser à deux doigts pour déplacer "
      "la vue), et des outils de retouche photo d'ordinaire réservés aux logiciels "
      "professionnels (tampon de clonage, correcteur, densité − et +, éponge…) rendus "
      "utilisables au doigt comme au stylet ou à la souris.");
}

// An introduction ending in a colon, then four bullets. Each bullet is a paragraph of its own
// whose "•" is part of the text, so a new one needs its own call and its own "•". Accents and
// guillemets stand directly in the literals, and ImGui expects UTF-8, so the file must keep that
// encoding.
void documentation_touch_section(App& app) {
  documentation_paragraph(
      app,
      "Le mot « tactile » rappelle le premier but du projet : dessiner confortablement sur une "
      "surface tactile (pavé tactile multipoint, écran tactile externe, tablette graphique). Ce "
      "but guide des choix concrets dans le code :");
  documentation_space(kAfterFirstParagraph);
  // The size is typed into the sentence, not read from the toolbar's layout, so a change of button
  // size has to be repeated here.
  documentation_paragraph(app,
                          "• Les cibles de la barre d'outils sont grandes (34×30 px) plutôt que "
                          "de minuscules icônes serrées.");
  documentation_paragraph(app,
                          "• L'épaisseur du Pinceau suit la vitesse du geste, comme un vrai "
                          "pinceau plus ou moins appuyé, sans réglage manuel.");
  documentation_paragraph(app,
                          "• Un lissage et une stabilisation réglables du tracé compensent le "
                          "tremblement naturel du doigt, moins précis qu'un stylet.");
  documentation_paragraph(app,
                          "• Zoom et déplacement de la vue par gestes (pincer, glisser à deux "
                          "doigts) en plus des raccourcis clavier : un clavier physique n'est "
                          "jamais indispensable.");
}

// Follows the same pattern as the touch section: introduction, gap, then bullets as separate
// paragraphs.
void documentation_technology_section(App& app) {
  // "Trois raisons" counts the bullets below; adding or removing one means changing this number
  // too.
  documentation_paragraph(
      app,
      "Morvantine est écrit en C++, avec une interface en mode immédiat (redessinée "
      "à chaque image) et un compositeur d'images logiciel, qui calcule sur le processeur "
      "plutôt que sur la carte graphique. Trois raisons à ce choix :");
  documentation_space(kAfterFirstParagraph);
  documentation_paragraph(
      app,
      "• Performance et stabilité : peindre au doigt demande un rendu fluide à chaque image, "
      "sans latence. Le C++ compile en code natif, sans ramasse-miettes ; les erreurs de "
      "mémoire (accès invalides, corruptions) qui causent plantages et défauts d'affichage dans "
      "ce genre d'application sont tenues à l'écart par les tests et par des compilations "
      "vérifiées par les sanitizers d'adresses et de comportement indéfini.");
  documentation_paragraph(
      app,
      "• Application native légère : un seul exécutable, sans moteur web embarqué ni "
      "environnement d'exécution lourd, des raccourcis clavier pour les commandes et les outils, "
      "et une intégration soignée au bureau (écrans haute densité, pavé tactile, raccourcis).");
  // A promise about the whole program: a feature that sent data or relied on a server would make
  // this paragraph untrue.
  documentation_paragraph(
      app,
      "• 100 % local : aucune fonction, qu'il s'agisse de détourage, de retouche ou de filtres, "
      "ne dépend d'un serveur ou d'un modèle distant. Tout le traitement d'image se fait sur la "
      "machine, hors ligne, sans compte et sans aucune donnée envoyée.");
}

// Unlike the sections, this draws nothing and leaves that to the caller. The view points at a
// string literal, which lives as long as the program, so it can be kept without a copy.
std::string_view documentation_guide_intro() {
  return "Chaque outil ci-dessous montre l'icône exacte de la barre d'outils du haut (même "
         "glyphe, même couleur), pour le reconnaître facilement. Les raccourcis clavier "
         "indiqués entre parenthèses fonctionnent quel que soit l'outil actif.";
}

// Draws an introduction and then three blocks, each made of a gap, a heading and a paragraph. The
// gap comes before the heading, which keeps the heading close to the paragraph it introduces.
void documentation_eraser_section(App& app) {
  // The "deux comportements" are the object and partial modes, the first two headings.
  documentation_paragraph(app,
                          "La Gomme (E) a deux comportements distincts selon le mode choisi "
                          "dans sa barre d'options :");
  documentation_space(4.0f);
  documentation_strong(app, "Mode objet (par défaut)");
  documentation_paragraph(app,
                          "Passer sur un trait, un texte ou une image l'efface entièrement : "
                          "tout l'élément d'un coup, pas seulement la partie sous le pointeur.");
  documentation_space(4.0f);
  documentation_strong(app, "Mode partiel");
  documentation_paragraph(app,
                          "Glisser sur un trait n'en retire que le segment survolé : le trait "
                          "est coupé en morceaux et le reste est conservé.");
  documentation_space(4.0f);
  // Has a heading like the two modes but is a separate tool, as its paragraph says, so it is not
  // part of the count in the introduction.
  documentation_strong(app, "Gomme pixel");
  documentation_paragraph(
      app,
      "Un outil distinct de la Gomme classique : il retire de l'alpha au contenu pixel du "
      "calque actif (les pixels posés par le Pinceau pixel, le Pot de peinture ou le Tampon de "
      "clonage) sans toucher aux traits vectoriels, aux textes ni aux images.");
}

}  // namespace morv
