/*
 * Checks and premultiplies RGBA8 pictures, and keeps a texture store in memory that records calls
 * in place of a device. An upload or allocation passes the shared size check before anything
 * changes, then enters its name in live_ and appends a record to uploads; an update looks the name
 * up in live_ and writes into the newest record of that name. So live_ tells what exists now,
 * while the public vectors are the history. storage_checks_left_ holds the names still waiting for
 * storage, and uploading, allocating or releasing a name ends its wait.
 */
#include "platform/gui/texture_store.hpp"

#include <algorithm>

#include "base/i18n.hpp"

namespace morv {

Result<void> check_texture_upload(uint32_t width, uint32_t height, size_t byte_count,
                                  uint32_t max_side) {
  if (width == 0 || height == 0) {
    return Error{std::string(tr("texture vide", "empty texture"))};
  }
  if (width > max_side || height > max_side) {
    return Error{std::string(tr("texture trop grande : ", "texture too large: ")) +
                 std::to_string(width) + " × " + std::to_string(height) + " > " +
                 std::to_string(max_side)};
  }
  // Widened before multiplying, so the product is not formed in 32 bits. A 2 × 3 picture must
  // bring 24 bytes.
  if (byte_count != static_cast<size_t>(width) * height * 4) {
    return Error{std::string(tr("taille des pixels incorrecte pour la texture",
                                "pixel size does not match the texture"))};
  }
  return {};
}

namespace {

// Alpha bytes stay as they are, and trailing bytes short of a whole pixel are left alone.
void premultiply_in_place(std::span<uint8_t> out) {
  for (size_t i = 0; i + 3 < out.size(); i += 4) {
    const uint32_t a = out[i + 3];
    // At 255 the formula below gives the colour back unchanged, so the skip only saves work.
    if (a == 255) continue;
    for (size_t c = 0; c < 3; ++c) {
      // The added 127 rounds to nearest: colour 3 at alpha 128 gives (384 + 127) / 255 = 2, where
      // plain division gives 1.
      out[i + c] = static_cast<uint8_t>((out[i + c] * a + 127) / 255);
    }
  }
}

}  // namespace

std::vector<uint8_t> premultiply_rgba(std::span<const uint8_t> rgba) {
  std::vector<uint8_t> out(rgba.begin(), rgba.end());
  premultiply_in_place(out);
  return out;
}

// `out` must hold at least as many bytes as `rgba`; any beyond that length are not touched.
void premultiply_rgba_into(std::span<const uint8_t> rgba, std::span<uint8_t> out) {
  std::copy(rgba.begin(), rgba.end(), out.begin());
  premultiply_in_place(out.first(rgba.size()));
}

bool rgba_opaque(std::span<const uint8_t> rgba) {
  uint8_t all = 255;
  // Without an early exit the loop vectorises: a band is scanned whole.
  for (size_t i = 3; i < rgba.size(); i += 4) all &= rgba[i];
  // A cleared bit in one alpha stays cleared through the ANDs, so a single 254 makes this false.
  // An empty span counts as opaque.
  return all == 255;
}

Result<TextureInfo> FakeTextureStore::upload(std::string_view name, uint32_t width, uint32_t height,
                                             std::span<const uint8_t> rgba, SourceAlpha alpha,
                                             TextureFiltering filtering) {
  if (auto ok = check_texture_upload(width, height, rgba.size(), max_side); !ok) {
    return Error{ok.error()};
  }
  // Built only after the check, so a refused upload uses up no handle.
  Upload up{std::string(name),
            width,
            height,
            alpha,
            filtering,
            alpha == SourceAlpha::Straight ? premultiply_rgba(rgba)
                                           : std::vector<uint8_t>(rgba.begin(), rgba.end()),
            next_handle_++};
  // Copied out, and the name used as key, before `up` is moved into the history.
  const TextureInfo info{up.handle, width, height};
  live_[up.name] = info;
  stop_waiting(up.name);
  uploads.push_back(std::move(up));
  return info;
}

Result<void> check_texture_update(const TextureInfo& texture, PixelRect rect, size_t byte_count,
                                  uint32_t image_width) {
  const PixelRect whole{0, 0, static_cast<int32_t>(texture.width),
                        static_cast<int32_t>(texture.height)};
  // Clipping to the texture must leave the rectangle unchanged: one reaching column 6 of a texture
  // 4 wide is cut to 4, differs, and is refused.
  if (image_width != texture.width || byte_count != size_t{texture.width} * texture.height * 4 ||
      rect.empty() || intersect(rect, whole) != rect) {
    return Error{std::string(tr("mise à jour de texture invalide", "invalid texture update"))};
  }
  return Result<void>::success();
}

Result<void> FakeTextureStore::update(std::string_view name, PixelRect rect,
                                      std::span<const uint8_t> image, uint32_t image_width) {
  const auto it = live_.find(name);
  if (it == live_.end()) return Error{std::string("unknown texture")};
  if (storage_checks_left_.contains(name)) return Error{std::string("texture not ready yet")};
  if (auto ok = check_texture_update(it->second, rect, image.size(), image_width); !ok) return ok;
  // Searched from the newest, since older records of the same name hold pictures already replaced.
  for (auto up = uploads.rbegin(); up != uploads.rend(); ++up) {
    if (up->name != name) continue;
    // Bytes needed to reach the end of the last row written: y1 = 3 at width 10 gives 120. Growing
    // fills the new bytes with zero.
    const size_t through = size_t(rect.y1) * image_width * 4;
    if (up->premultiplied.size() < through) up->premultiplied.resize(through);
    for (int32_t y = rect.y0; y < rect.y1; ++y) {
      // One offset serves both source and target, as the check made their widths equal. At width
      // 10, x0 = 2 and y = 1 give 48.
      const size_t from = (size_t(y) * image_width + size_t(rect.x0)) * 4;
      std::copy(image.begin() + ptrdiff_t(from),
                image.begin() + ptrdiff_t(from + size_t(rect.width()) * 4),
                up->premultiplied.begin() + ptrdiff_t(from));
    }
    break;
  }
  updates.push_back(
      Update{std::string(name), rect, size_t(rect.width()) * size_t(rect.height()) * 4});
  return Result<void>::success();
}

Result<TextureInfo> FakeTextureStore::allocate(std::string_view name, uint32_t width,
                                               uint32_t height, TextureFiltering filtering) {
  const size_t bytes = size_t{width} * height * 4;
  if (auto ok = check_texture_upload(width, height, bytes, max_side); !ok) return Error{ok.error()};
  Upload up;
  up.name = std::string(name);
  up.width = width;
  up.height = height;
  up.filtering = filtering;
  up.handle = next_handle_++;
  // Reserved, not filled: the pages are touched only as rows are written.
  up.premultiplied.reserve(bytes);
  const TextureInfo info{up.handle, width, height};
  live_[up.name] = info;
  stop_waiting(up.name);
  uploads.push_back(std::move(up));
  return info;
}

Result<TextureInfo> FakeTextureStore::allocate_later(std::string_view name, uint32_t width,
                                                     uint32_t height, TextureFiltering filtering) {
  auto info = allocate(name, width, height, filtering);
  // Set after allocate, which clears any wait under this name and would erase the count.
  if (info && storage_checks_before_ready > 0) {
    storage_checks_left_[std::string(name)] = storage_checks_before_ready;
  }
  return info;
}

bool FakeTextureStore::storage_ready(std::string_view name) {
  if (!live_.contains(name)) return false;
  const auto it = storage_checks_left_.find(name);
  if (it == storage_checks_left_.end()) return true;
  // The check that uses up the count still answers false: with a count of 2, two calls give false
  // and the third true.
  if (--it->second == 0) storage_checks_left_.erase(it);
  return false;
}

void FakeTextureStore::refresh_mipmaps(std::string_view name) {
  mipmap_refreshes.emplace_back(name);
}

std::optional<TextureInfo> FakeTextureStore::find(std::string_view name) const {
  const auto it = live_.find(name);
  if (it == live_.end()) return std::nullopt;
  return it->second;
}

void FakeTextureStore::release(std::string_view name) {
  const auto it = live_.find(name);
  if (it == live_.end()) return;
  live_.erase(it);
  stop_waiting(name);
  releases.emplace_back(name);
}

void FakeTextureStore::rename(std::string_view from, std::string_view to) {
  const auto it = live_.find(from);
  if (it == live_.end()) return;
  const TextureInfo info = it->second;
  live_.erase(it);
  // Goes through release so that the texture replaced is recorded as freed and its wait does not
  // pass to the one moving in.
  release(to);
  live_[std::string(to)] = info;
  // The remaining count moves too, so a texture still waiting goes on refusing updates under its
  // new name.
  if (const auto waiting = storage_checks_left_.find(from); waiting != storage_checks_left_.end()) {
    storage_checks_left_[std::string(to)] = waiting->second;
    storage_checks_left_.erase(waiting);
  }
  // update finds the bytes by the record's name, so the records must follow the texture.
  for (Upload& u : uploads) {
    if (u.name == from) u.name = to;
  }
}

void FakeTextureStore::stop_waiting(std::string_view name) {
  if (const auto it = storage_checks_left_.find(name); it != storage_checks_left_.end()) {
    storage_checks_left_.erase(it);
  }
}

size_t FakeTextureStore::upload_count(std::string_view name) const {
  return static_cast<size_t>(std::count_if(uploads.begin(), uploads.end(),
                                           [&](const Upload& u) { return u.name == name; }));
}

// Null when the name was never recorded. The pointer leads into `uploads`, so a later upload or
// allocation may invalidate it.
const FakeTextureStore::Upload* FakeTextureStore::last_upload(std::string_view name) const {
  for (auto it = uploads.rbegin(); it != uploads.rend(); ++it) {
    if (it->name == name) return &*it;
  }
  return nullptr;
}

}  // namespace morv
