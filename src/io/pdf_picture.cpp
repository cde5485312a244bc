#include "io/pdf_picture.hpp"

#include <cstdio>
#include <string>

namespace morv {
namespace {

void append(std::vector<uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

void write_pdf_object(std::vector<uint8_t>& out, std::span<uint64_t> positions, uint32_t number,
                      std::string_view body) {
  // The position is the object's first byte, taken before its header.
  if (number < positions.size()) positions[number] = out.size();
  append(out, std::to_string(number) + " 0 obj\n");
  append(out, body);
  append(out, "\nendobj\n");
}

std::vector<uint8_t> build_picture_pdf(uint32_t width, uint32_t height,
                                       std::span<const uint8_t> jpeg) {
  const std::string w = std::to_string(width);
  const std::string h = std::to_string(height);
  // One picture pixel is one PDF unit: the image is scaled to the page.
  const std::string content = "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q";
  PdfObjectPositions positions{};
  std::vector<uint8_t> out;
  out.reserve(jpeg.size() + 1024);
  append(out, "%PDF-1.4\n");
  write_pdf_object(out, positions, 1, "<< /Type /Catalog /Pages 2 0 R >>");
  write_pdf_object(out, positions, 2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  write_pdf_object(out, positions, 3,
                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h +
                       "] /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>");
  // The image object is written here rather than through write_pdf_object so
  // that the JPEG bytes are copied once, straight into the file.
  positions[4] = out.size();
  append(out, "4 0 obj\n<< /Type /XObject /Subtype /Image /Width " + w + " /Height " + h +
                  " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
                  std::to_string(jpeg.size()) + " >>\nstream\n");
  out.insert(out.end(), jpeg.begin(), jpeg.end());
  append(out, "\nendstream\nendobj\n");
  write_pdf_object(
      out, positions, 5,
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  const uint64_t xref = out.size();
  append(out, "xref\n0 6\n0000000000 65535 f \n");
  for (size_t i = 1; i < positions.size(); ++i) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                  static_cast<unsigned long long>(positions[i]));
    append(out, entry);
  }
  append(out, "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF");
  return out;
}

}  // namespace morv
