// The documents with ready-made content that the New from template window
// offers, in the window's order.
#pragma once

#include <cstdint>

namespace morv {

enum class StarterTemplate : uint8_t { InstagramPromoPost = 0, FacebookBanner = 1 };

}  // namespace morv
