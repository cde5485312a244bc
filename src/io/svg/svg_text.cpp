/*
 * Builds a text node in two steps. Runs are first cleaned into pieces that remember their chunk,
 * with one space flag carried from run to run; the pieces are then trimmed from the end and
 * appended to their chunks. The bounding box is estimated last, from the finished characters, the
 * first chunk's origin and the first span's font size.
 */
#include "io/svg/svg_text.hpp"

#include <algorithm>
#include <cmath>

#include "base/text_util.hpp"

namespace morv::svg {

Text build_text(const std::vector<TextRun>& runs, const Transform& transform) {
  Text text;
  text.transform = transform;
  // Pieces of processed text, each in its chunk, so trailing spaces can be
  // trimmed afterwards across run boundaries.
  struct Piece {
    size_t chunk;
    std::string text;
    Span span;
    bool preserve;
  };
  std::vector<Piece> pieces;
  bool last_space = true;  // leading spaces of the text go
  for (const TextRun& run : runs) {
    if (run.new_chunk || text.chunks.empty()) {
      Chunk chunk;
      chunk.x = run.x;
      chunk.y = run.y;
      text.chunks.push_back(std::move(chunk));
    }
    // The chunk is kept as an index because text.chunks may still grow and move its elements.
    Piece piece{text.chunks.size() - 1, {}, run.span, run.preserve};
    for (char c : run.raw) {
      if (run.preserve) {
        piece.text.push_back(c == '\n' || c == '\t' || c == '\r' ? ' ' : c);
        last_space = false;
        continue;
      }
      if (c == '\n' || c == '\r') continue;
      if (c == '\t') c = ' ';
      if (c == ' ') {
        if (last_space) continue;
        last_space = true;
      } else {
        last_space = false;
      }
      piece.text.push_back(c);
    }
    pieces.push_back(std::move(piece));
  }
  // Trimming goes on backwards past pieces that end up empty: "Hi " followed by a run of one space
  // gives "Hi" and "". A preserve piece stops it.
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
    if (it->preserve) break;
    while (!it->text.empty() && it->text.back() == ' ') it->text.pop_back();
    if (!it->text.empty()) break;
  }
  size_t chars = 0;
  for (Piece& piece : pieces) {
    if (piece.text.empty()) continue;
    Chunk& chunk = text.chunks[piece.chunk];
    chunk.text += piece.text;
    chunk.spans.push_back(piece.span);
    chars += count_scalars(piece.text);
  }
  if (text.chunks.empty()) return text;

  const Chunk& first = text.chunks.front();
  float size = 16.0f;
  for (const Chunk& chunk : text.chunks) {
    if (!chunk.spans.empty()) {
      size = chunk.spans.front().font_size;
      break;
    }
  }
  const double x = first.x.value_or(0.0f), y = first.y.value_or(0.0f);
  // Five characters at size 16 give a width of 48, and a box from 16 above the baseline to 4
  // below.
  const double w = 0.6 * size * static_cast<double>(chars);
  const Vec2 corners[4] = {transform.apply(x, y - size), transform.apply(x + w, y - size),
                           transform.apply(x, y + 0.25 * size),
                           transform.apply(x + w, y + 0.25 * size)};
  Box box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Vec2& c : corners) {
    box.x0 = std::fmin(box.x0, c.x);
    box.y0 = std::fmin(box.y0, c.y);
    box.x1 = std::fmax(box.x1, c.x);
    box.y1 = std::fmax(box.y1, c.y);
  }
  text.bbox = box;
  return text;
}

}  // namespace morv::svg
