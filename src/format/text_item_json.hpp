// Stored form of a layer's text items, with their font and alignment names.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "format/json_reader.hpp"
#include "format/json_writer.hpp"
#include "model/document.hpp"
#include "base/result.hpp"

namespace morv {

inline constexpr std::array<std::string_view, 2> kTextFontNames{"Proportional", "Monospace"};
inline constexpr std::array<std::string_view, 3> kTextAlignNames{"Left", "Center", "Right"};

void write_text_item(JsonWriter& w, const TextItem& item);
// The array of a layer's "texts".
void write_text_items(JsonWriter& w, const std::vector<TextItem>& items);

bool read_text_item(JsonReader& r, TextItem& out);
bool read_text_items(JsonReader& r, std::vector<TextItem>& out);
bool read_text_font(JsonReader& r, TextFont& out);
bool read_text_align(JsonReader& r, TextAlign& out);

Result<std::vector<TextItem>> deserialize_text_items(JsonReader& r);
Result<TextFont> deserialize_text_font(JsonReader& r);
Result<TextAlign> deserialize_text_align(JsonReader& r);

}  // namespace morv
