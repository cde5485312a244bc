// The fast base64 decoders against a reference written from the definition,
// one character at a time: same bytes, same refusal, and an in-place text
// left exactly as it was when refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/i18n.hpp"
#include "io/base64.hpp"

namespace morv {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The decoded bytes, or the English reason of the refusal, checks in the
// order the decoder has always made them.
struct Outcome {
  std::optional<std::vector<uint8_t>> bytes;
  std::string reason;
};

Outcome reference_decode(std::string_view text) {
  if (text.size() % 4 != 0) return {std::nullopt, "length is not a multiple of 4"};
  const size_t padding = text.empty() || text.back() != '=' ? 0
                         : text[text.size() - 2] == '='     ? 2
                                                            : 1;
  std::vector<int> sextets;
  for (size_t i = 0; i < text.size() - padding; ++i) {
    const size_t at = kAlphabet.find(text[i]);
    if (at == std::string_view::npos) return {std::nullopt, "character outside the alphabet"};
    sextets.push_back(static_cast<int>(at));
  }
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int held = 0;
  for (const int s : sextets) {
    bits = (bits << 6) | static_cast<uint32_t>(s);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes.push_back(static_cast<uint8_t>(bits >> held));
    }
  }
  if ((bits & ((1u << held) - 1)) != 0) return {std::nullopt, "non-zero padding bits"};
  return {bytes, ""};
}

std::string reason_of(const std::string& message) {
  const std::string head = "invalid base64 : ";
  return message.rfind(head, 0) == 0 ? message.substr(head.size()) : "(" + message + ")";
}

void expect_same_as_reference(const std::string& text) {
  const Outcome want = reference_decode(text);
  const auto copy = base64_decode(text);
  std::string in_place = text;
  const auto decoded = base64_decode_in_place(in_place);
  if (want.bytes) {
    ASSERT_TRUE(copy.ok()) << copy.error();
    EXPECT_EQ(*copy, *want.bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(std::vector<uint8_t>(in_place.begin(), in_place.begin() + *decoded), *want.bytes);
    base64_encode_back_in_place(in_place, *decoded);
    EXPECT_EQ(in_place, text);
  } else {
    ASSERT_FALSE(copy.ok());
    EXPECT_EQ(reason_of(copy.error()), want.reason);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(reason_of(decoded.error()), want.reason);
    EXPECT_EQ(in_place, text);
  }
}

class Base64Decode : public testing::Test {
 protected:
  void SetUp() override { set_current_language(Language::En); }
  void TearDown() override { set_current_language(Language::Fr); }
};

TEST_F(Base64Decode, EdgeCasesMatchTheReference) {
  const char* texts[] = {
      "", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "+/+/", "////", "AAAA",
      // lengths that are not a multiple of 4
      "Z", "Zm", "Zm9", "Zm9vY", "Zm9vYmFy=",
      // padding misplaced, doubled, alone, or with bits under it
      "Zg=", "Z===", "====", "Zm=v", "=Zm9", "Zh==", "Zm9=", "Zg==Zg==", "Zm9v====",
      "Zg=A", "Z=g=",
      // characters outside the alphabet: white space, URL-safe, control,
      // high bytes, at every place of a group
      "Zm9v YmFy", "Zm9vYmFy\n", "\nZm9vYmFy", "Zm9v\r\nYmFy", "Zm9v\tmFy", "Zm9v-_==",
      "Zm9v\x80mFy", "Zm9vYmF\xff", "\x01Zm9", "Zm9vYm\x00y",
      // both a bad character and non-zero filler bits: the character wins
      "Z-9vZh==", "Zm9vYmFyZh==",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    expect_same_as_reference(text);
  }
  // The one text above holding a zero byte.
  SCOPED_TRACE("zero byte");
  expect_same_as_reference(std::string("Zm9vYm\0y", 8));
}

// Long texts go through the fast paths in steps: a fault in any step (the
// first, one in the middle, the last group, the filler bits) is refused as
// the reference does and leaves the whole text untouched.
TEST_F(Base64Decode, LongTextsRefusedAnywhereStayUntouched) {
  for (const size_t length : {size_t{3 * 1024 - 1}, size_t{3 * 1024}, size_t{3 * 4096 + 1},
                              size_t{3 * 5000 + 2}}) {
    std::vector<uint8_t> bytes(length);
    uint32_t state = 7;
    for (auto& b : bytes) {
      state = state * 1664525u + 1013904223u;
      b = static_cast<uint8_t>(state >> 24);
    }
    const std::string good = base64_encode(bytes);
    SCOPED_TRACE(length);
    expect_same_as_reference(good);
    for (const size_t at : {size_t{0}, size_t{4095}, size_t{4096}, good.size() / 2,
                            good.size() - 5, good.size() - 4, good.size() - 3}) {
      for (const char stray : {'=', ' ', '\0', '\x80'}) {
        std::string bad = good;
        bad[at] = stray;
        SCOPED_TRACE(testing::Message() << "at " << at << " byte " << int(stray));
        expect_same_as_reference(bad);
      }
    }
    if (length % 3 != 0) {
      // Bits under the filler, with and without a bad character far before.
      std::string filler = good;
      const size_t last = filler.size() - (length % 3 == 1 ? 3 : 2);
      filler[last] = kAlphabet[(kAlphabet.find(filler[last]) + 1) % 64];
      expect_same_as_reference(filler);
      filler[5] = '-';
      expect_same_as_reference(filler);
    }
  }
}

// Every byte value at every place of a 32-character step of the wide path
// (and of the groups around it): only the 64 of the alphabet decode, each to
// its own six bits.
TEST_F(Base64Decode, EveryByteAtEveryPlaceOfAStep) {
  std::string good;
  for (int i = 0; i < 64 * 4; ++i) good += kAlphabet[(i * 37 + 11) % 64];
  for (size_t at = 32; at < 80; ++at) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string text = good;
      text[at] = static_cast<char>(byte);
      SCOPED_TRACE(testing::Message() << "at " << at << " byte " << byte);
      expect_same_as_reference(text);
      if (testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace morv
