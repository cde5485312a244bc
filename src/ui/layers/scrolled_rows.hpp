// The scroll area of the panel's element and history lists: as tall as its
// rows up to a limit, and only the visible rows are built.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace morv {

class App;

// The body text height + 4 points, plus the item spacing.
float scrolled_row_height();

// A child area scrolled_rows_height(count, max_height) points high, traced
// as `id`, that calls `rows` with the ranges [first, last) it shows. With
// `followed`, the area scrolls that row into view whenever it changes (and
// when the area first shows).
void show_scrolled_rows(App& app, const char* id, size_t count, float max_height,
                        const std::function<void(size_t first, size_t last)>& rows,
                        std::optional<size_t> followed = std::nullopt);
// min(count × row height, max_height).
float scrolled_rows_height(size_t count, float max_height);

}  // namespace morv
