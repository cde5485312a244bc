// The system font database on fontconfig.
#pragma once

#include <fontconfig/fontconfig.h>

#include "platform/os/font_database.hpp"

namespace morv {

// Owns its own fontconfig configuration with the system's fonts loaded at
// construction. When fontconfig cannot be set up the database is empty (no
// faces, no matches), so start-up never fails for want of fonts.
class FontconfigDatabase final : public FontDatabase {
 public:
  FontconfigDatabase();
  ~FontconfigDatabase() override;
  FontconfigDatabase(const FontconfigDatabase&) = delete;
  FontconfigDatabase& operator=(const FontconfigDatabase&) = delete;

  std::optional<FontFace> match_face(const FontQuery& query) const override;
  std::vector<std::string> families() const override;
  size_t face_count() const override;

 private:
  FcConfig* config_ = nullptr;
};

}  // namespace morv
