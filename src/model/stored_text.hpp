// The stored form of pixels (base64 PNG text, tens of megabytes for a large
// layer), held by shared, immutable ownership: a copy of a document (an
// autosave's snapshot) and the encode cache lend one text to each other
// instead of holding a copy each.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace morv {

// Behaves as a string value: assigning or clearing one never changes another
// that shares its text. Invariant: a held text is never empty and never
// changed while held (take() moves it out only when nothing else holds it).
class StoredText {
 public:
  StoredText() = default;
  // Implicit, so that stored text reads and is written as plain text.
  StoredText(std::string text)  // NOLINT(google-explicit-constructor)
      : text_(text.empty() ? nullptr : std::make_shared<std::string>(std::move(text))) {}
  StoredText(const char* text) : StoredText(std::string(text)) {}  // NOLINT

  bool empty() const { return !text_; }
  size_t size() const { return text_ ? text_->size() : 0; }
  std::string_view view() const { return text_ ? std::string_view(*text_) : std::string_view(); }
  const std::string& str() const {
    static const std::string none;
    return text_ ? *text_ : none;
  }
  operator std::string_view() const { return view(); }   // NOLINT
  operator const std::string&() const { return str(); }  // NOLINT
  void clear() { text_.reset(); }

  // The text as a string of the caller's own, leaving this one empty: moved
  // out when nothing else holds it (no copy), copied otherwise.
  std::string take() {
    std::shared_ptr<std::string> held = std::move(text_);
    if (!held) return {};
    if (held.use_count() == 1) return std::move(*held);
    return *held;
  }

  friend bool operator==(const StoredText& a, const StoredText& b) {
    return a.text_ == b.text_ || a.view() == b.view();
  }

 private:
  std::shared_ptr<std::string> text_;
};

}  // namespace morv
