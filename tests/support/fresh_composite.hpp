// The page's bytes as a fresh composition gives them, premultiplied: what the
// canvas's texture must hold once its picture is up to date.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/app.hpp"
#include "app/document_text.hpp"
#include "render/compositor.hpp"

namespace morv::testing {

inline std::vector<uint8_t> fresh_composite(App& app) {
  CompositorCache fresh;
  const auto image =
      compose_document(fresh, document_text(app), app.document, std::nullopt, std::nullopt);
  if (!image) return {};
  const auto* bytes = reinterpret_cast<const uint8_t*>(image->pixels().data());
  return {bytes, bytes + image->pixels().size() * 4};
}

}  // namespace morv::testing
