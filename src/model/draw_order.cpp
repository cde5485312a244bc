#include "model/draw_order.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace morv {
namespace {

struct Keyed {
  double z;
  DrawOrderEntry entry;
};

// "Less than" on z alone is no strict weak order once a z is NaN (a stored
// file can hold one), and sorting with it is undefined. NaN sorts after
// every number here; NaNs keep their building order among themselves.
bool paints_before(const Keyed& a, const Keyed& b) {
  if (std::isnan(a.z)) return false;
  return std::isnan(b.z) || a.z < b.z;
}

}  // namespace

std::vector<DrawOrderEntry> Layer::draw_order() const {
  std::vector<Keyed> keyed;
  keyed.reserve(strokes.size() + images.size() + texts.size());
  for (size_t i = 0; i < strokes.size(); ++i)
    keyed.push_back({strokes[i].z, {ElementKind::Stroke, i}});
  for (size_t i = 0; i < images.size(); ++i)
    keyed.push_back({images[i].z, {ElementKind::Image, i}});
  for (size_t i = 0; i < texts.size(); ++i) keyed.push_back({texts[i].z, {ElementKind::Text, i}});
  std::stable_sort(keyed.begin(), keyed.end(), paints_before);
  std::vector<DrawOrderEntry> out;
  out.reserve(keyed.size());
  for (const Keyed& k : keyed) out.push_back(k.entry);
  return out;
}

}  // namespace morv
