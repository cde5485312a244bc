// A small PSD writer for the tests' crafted and layer-less files: it writes
// exactly the fields it is given, lengths included, so a test can make them lie.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morv::test {

struct ByteWriter {
  std::vector<uint8_t> bytes;
  void u8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
  void u16(uint32_t v) { u8(v >> 8); u8(v); }
  void u32(uint32_t v) { u16(v >> 16); u16(v); }
  void text(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
  void append(const std::vector<uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
};

struct TestChannel {
  int16_t id = 0;
  std::vector<uint8_t> stored;  // compression field and data
  std::optional<uint32_t> claimed_length;
};

struct TestLayer {
  int32_t top = 0, left = 0, bottom = 0, right = 0;
  std::vector<TestChannel> channels;
  std::string name = "L";
};

struct TestPsd {
  uint16_t version = 1;
  uint16_t channels = 3;
  uint32_t width = 4, height = 4;
  uint16_t depth = 8, mode = 3;
  std::vector<TestLayer> layers;
  std::optional<int16_t> claimed_layer_count;
  bool layers_in_lr16 = false;  // as some writers store 16-bit layers
  std::vector<uint8_t> merged;  // compression field and data
};

inline std::vector<uint8_t> raw_channel(const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> out{0, 0};
  out.insert(out.end(), samples.begin(), samples.end());
  return out;
}

inline std::vector<uint8_t> write_test_psd(const TestPsd& psd) {
  ByteWriter w;
  w.text("8BPS");
  w.u16(psd.version);
  for (int i = 0; i < 6; ++i) w.u8(0);
  w.u16(psd.channels);
  w.u32(psd.height);
  w.u32(psd.width);
  w.u16(psd.depth);
  w.u16(psd.mode);
  w.u32(0);
  w.u32(0);
  ByteWriter info;
  if (!psd.layers.empty() || psd.claimed_layer_count) {
    info.u16(static_cast<uint16_t>(psd.claimed_layer_count.value_or(
        static_cast<int16_t>(psd.layers.size()))));
    for (const TestLayer& layer : psd.layers) {
      info.u32(layer.top); info.u32(layer.left); info.u32(layer.bottom); info.u32(layer.right);
      info.u16(static_cast<uint16_t>(layer.channels.size()));
      for (const TestChannel& c : layer.channels) {
        info.u16(static_cast<uint16_t>(c.id));
        info.u32(c.claimed_length.value_or(static_cast<uint32_t>(c.stored.size())));
      }
      info.text("8BIMnorm");
      info.u8(255); info.u8(0); info.u8(0); info.u8(0);
      const size_t name_block = (1 + layer.name.size() + 3) / 4 * 4;
      info.u32(static_cast<uint32_t>(8 + name_block));
      info.u32(0);
      info.u32(0);
      info.u8(static_cast<uint32_t>(layer.name.size()));
      info.text(layer.name);
      for (size_t i = 1 + layer.name.size(); i < name_block; ++i) info.u8(0);
    }
    for (const TestLayer& layer : psd.layers)
      for (const TestChannel& c : layer.channels) info.append(c.stored);
  }
  if (psd.layers_in_lr16) {
    w.u32(static_cast<uint32_t>(4 + 4 + 12 + info.bytes.size()));
    w.u32(0);
    w.u32(0);
    w.text("8BIMLr16");
    w.u32(static_cast<uint32_t>(info.bytes.size()));
  } else {
    w.u32(static_cast<uint32_t>(info.bytes.size() + 4));
    w.u32(static_cast<uint32_t>(info.bytes.size()));
  }
  w.append(info.bytes);
  w.append(psd.merged);
  return w.bytes;
}

}  // namespace morv::test
