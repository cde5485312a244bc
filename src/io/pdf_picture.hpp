// Our one-page PDF: a page of the picture's size in PDF units holding the
// picture as one JPEG image, built in memory byte for byte the same way every
// time.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace morv {

// Byte positions of the objects of a file, indexed by object number; entry
// 0 (the free object) is not used.
using PdfObjectPositions = std::array<uint64_t, 6>;

// Records the buffer's length as object `number`'s position (a number past
// the table is not recorded), then appends "N 0 obj\n", the body and
// "\nendobj\n".
void write_pdf_object(std::vector<uint8_t>& out, std::span<uint64_t> positions, uint32_t number,
                      std::string_view body);

// The file: catalog, page tree, page with a media box of width × height, the
// JPEG as an image XObject and a content stream that draws it over the whole
// page, then the cross-reference table and the trailer; no line feed after the
// final "%%EOF".
std::vector<uint8_t> build_picture_pdf(uint32_t width, uint32_t height,
                                       std::span<const uint8_t> jpeg);

}  // namespace morv
