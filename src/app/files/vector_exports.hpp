// The exports that need no choice: the SVG drawing and the vector PDF, both
// written without a dialog into the user's Desktop folder (or, without one,
// the pictures folder or HOME: Env::Folder::Desktop), and printing
// through that PDF handed to the desktop's viewer.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "model/document.hpp"
#include "model/types.hpp"
#include "platform/os/clock.hpp"
#include "platform/os/env.hpp"
#include "platform/os/process_runner.hpp"
#include "base/result.hpp"

namespace morv {

class App;

// The print file's name inside the private temporary folder.
inline constexpr const char* kPrintFileName = "morvantine-impression.pdf";

// folder/stem + extension, or with "-1", "-2", … after the stem when that
// name is taken (by anything, a dangling link included): names change only
// once a second, and two exports within one must not replace each other.
std::string unused_export_path(const std::string& folder, const std::string& stem,
                               const std::string& extension);

// Refreshes the document's stored pixel texts (the SVG embeds the images'
// PNGs), builds the SVG and writes it as "Morvantine-<seconds>.svg" into the
// Desktop folder. Status "SVG enregistré : <path>" / "SVG saved : <path>",
// followed by " (N image(s) illisible(s) laissée(s) de côté)" / " (N unreadable
// image(s) left out)" when images whose stored text is no picture were left out,
// then " — " and the sentence of vector_left_out_sentence when the document
// shows what the SVG does not carry; or
// "Échec de l'export SVG : " / "SVG export failed : " and the reason with the
// error flag; a failed refresh writes nothing.
void export_svg(App& app, const Env& env, const Clock& clock);

// The vector PDF written as "Morvantine-<seconds>-vector.pdf" into the Desktop
// folder; the path written or the system's error text.
Result<std::string> write_vector_pdf_file(const Document& document, Rgb background,
                                          uint8_t quality, const Env& env, const Clock& clock);

// write_vector_pdf_file with the App's document, page colour and JPEG
// quality. Status "PDF vectoriel enregistré : <path>" / "Vector PDF saved :
// <path>" (then " — " and the sentence of vector_left_out_sentence when the
// document shows what the PDF does not carry), or "Échec de l'export PDF
// vectoriel : " / "Vector PDF export failed : " and the system's text with
// the error flag.
void export_vector_pdf(App& app, const Env& env, const Clock& clock);

// A background job (named "Imprimer…" / "Print…") writes the vector PDF as
// kPrintFileName into the user's private temporary folder (replacing the
// previous print, never through a link); once it ends the file is handed to
// `xdg-open` without waiting for it: the viewer prints. Once started: "PDF
// ouvert dans le visualiseur du système — imprime depuis celui-ci." / "PDF
// opened in the system viewer — print from there."; a launcher that cannot be
// started: "Impossible d'ouvrir le PDF d'impression : impossible de lancer
// xdg-open (<cause>)" / "Couldn't open the print PDF : can't start xdg-open
// (<cause>)"; a file that cannot be written "Impossible d'ouvrir le PDF
// d'impression." / "Couldn't open the print PDF."; failures with the error flag.
// A cancelled job writes nothing and starts nothing.
void print_via_pdf(App& app, const Env& env, std::shared_ptr<ProcessRunner> runner);
// The same with the App's environment and the system's processes.
void print_via_pdf(App& app);

}  // namespace morv
