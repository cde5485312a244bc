// A layered PSD file turned into a new document: one layer per PSD layer with
// its name, visibility, opacity and blend mode, its pixels as one image element
// at the layer's box; a file without layers gives one layer holding its merged
// image. Changes no application state: the caller installs the document.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "model/document.hpp"
#include "base/result.hpp"

namespace morv {

// Reads the file and converts it. Errors: "fichier illisible : " /
// "unreadable file : " and the system's text; "PSD invalide : " / "Invalid
// PSD : " and the reader's description; or the canvas
// size guard's message alone; "PSD trop lourd pour la mémoire de cet
// ordinateur" / "PSD too large for this computer's memory" with the memory
// budget's figures when the decoded layers would not fit (judged from the
// layer records, before any channel is decoded); "Mémoire insuffisante pour
// importer ce PSD" / "Not enough memory to import this PSD" when memory runs
// out all the same. Every text is in the interface's language. Inside a job,
// a cancel ends it with WorkCancelled within a row of the decode.
Result<Document> import_psd(const std::string& path);

// The same on bytes already in memory.
Result<Document> import_psd_bytes(std::span<const uint8_t> bytes);

// The editor's blend mode for a PSD blend key; unknown keys give Normal.
BlendMode psd_blend_mode(const std::array<char, 4>& key);

}  // namespace morv
