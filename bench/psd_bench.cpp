// PSD import of a 4096² file with four transparent layers in PackBits (flat
// and noisy rows mixed), against a plain copy of the bytes it decodes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "io/psd_import.hpp"

namespace morv {
namespace {

// Both the side of the square picture and the length of every channel row, since `make_psd` writes
// it for height and for width.
constexpr uint32_t kSide = 4096;
constexpr int kLayers = 4;

// High byte first, as PSD stores its numbers. Bits above the low 16 are dropped, which lets
// `put32` pass its whole value for the lower half.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v >> 16);
  put16(out, v);
}

// One PackBits row: a flat row as runs, a noisy one as literals.
std::vector<uint8_t> pack_row(const std::vector<uint8_t>& row, bool flat) {
  std::vector<uint8_t> out;
  for (size_t x = 0; x < row.size();) {
    const size_t n = std::min<size_t>(128, row.size() - x);
    if (flat) {
      // A run's header is 1 - n as a signed byte: 128 equal bytes give -127, stored as 129, then
      // the value once. A flat row of 4096 thus packs into 32 pairs, 64 bytes.
      out.push_back(static_cast<uint8_t>(1 - static_cast<int>(n)));
      out.push_back(row[x]);
    } else {
      // A literal's header is n - 1, so 128 bytes follow a 127. A noisy row grows to 32 × 129 =
      // 4128 bytes, which still fits its 16-bit row count.
      out.push_back(static_cast<uint8_t>(n - 1));
      out.insert(out.end(), row.begin() + static_cast<long>(x), row.begin() + static_cast<long>(x + n));
    }
    x += n;
  }
  return out;
}

std::vector<uint8_t> make_psd() {
  std::vector<uint8_t> out = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
  put16(out, 4);
  put32(out, kSide);
  put32(out, kSide);
  put16(out, 8);
  put16(out, 3);
  put32(out, 0);
  put32(out, 0);
  // Channel data first, so the records can give its lengths.
  std::vector<std::vector<uint8_t>> channels;
  uint32_t noise = 1;
  std::vector<uint8_t> row(kSide);
  for (int layer = 0; layer < kLayers; ++layer) {
    for (int c = 0; c < 4; ++c) {
      std::vector<uint8_t> counts, data;
      for (uint32_t y = 0; y < kSide; ++y) {
        // Bands of 64 rows alternate, and odd layers start with the noisy one, so half the rows of
        // every channel are flat.
        const bool flat = (y / 64 + layer) % 2 == 0;
        for (uint32_t x = 0; x < kSide; ++x) {
          noise = noise * 1664525u + 1013904223u;
          // The flat value wraps at 256: row 250 of channel 3 gives 370, stored as 114.
          row[x] = flat ? static_cast<uint8_t>(y + c * 40) : static_cast<uint8_t>(noise >> 24);
        }
        std::vector<uint8_t> packed = pack_row(row, flat);
        put16(counts, static_cast<uint32_t>(packed.size()));
        data.insert(data.end(), packed.begin(), packed.end());
      }
      // Compression code 1 marks PackBits; all the row counts come before the packed rows.
      std::vector<uint8_t> channel = {0, 1};
      channel.insert(channel.end(), counts.begin(), counts.end());
      channel.insert(channel.end(), data.begin(), data.end());
      channels.push_back(std::move(channel));
    }
  }
  std::vector<uint8_t> info;
  put16(info, kLayers);
  // Channel -1 is the layer's transparency, written as 65535.
  const int16_t ids[4] = {0, 1, 2, -1};
  for (int layer = 0; layer < kLayers; ++layer) {
    put32(info, 0);
    put32(info, 0);
    put32(info, kSide);
    put32(info, kSide);
    put16(info, 4);
    for (int c = 0; c < 4; ++c) {
      put16(info, static_cast<uint16_t>(ids[c]));
      // The length includes the two bytes of the compression code.
      put32(info, static_cast<uint32_t>(channels[layer * 4 + c].size()));
    }
    for (char ch : std::string("8BIMnorm")) info.push_back(static_cast<uint8_t>(ch));
    info.insert(info.end(), {255, 0, 0, 0});
    // Twelve bytes of extra data: two empty lengths, then the name with its length byte, padded to
    // four.
    put32(info, 12);
    put32(info, 0);
    put32(info, 0);
    info.insert(info.end(), {1, 'L', 0, 0});
  }
  // The channel data must follow in the order of the records, as only their lengths locate it.
  for (const auto& channel : channels) info.insert(info.end(), channel.begin(), channel.end());
  // The outer length also covers the four bytes of the inner one.
  put32(out, static_cast<uint32_t>(info.size() + 4));
  put32(out, static_cast<uint32_t>(info.size()));
  out.insert(out.end(), info.begin(), info.end());
  return out;
}

const std::vector<uint8_t>& psd_file() {
  // Built on the first call, ahead of the timed loop.
  static const std::vector<uint8_t> file = make_psd();
  return file;
}

void BM_PsdImport4096x4Layers(benchmark::State& state) {
  const std::vector<uint8_t>& file = psd_file();
  for (auto _ : state) {
    auto document = import_psd_bytes(file);
    if (!document) state.SkipWithError(document.error().c_str());
    benchmark::DoNotOptimize(document);
  }
  // Counts decoded bytes, 4 × 4096² × 4 = 268435456 per import, so the rate compares directly with
  // the copy's.
  state.SetBytesProcessed(state.iterations() * int64_t{kLayers} * kSide * kSide * 4);
}
BENCHMARK(BM_PsdImport4096x4Layers)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same number of decoded bytes, copied into fresh buffers as the import
// makes them.
void BM_PsdImportCopyReference(benchmark::State& state) {
  const std::vector<uint8_t> source(size_t{kSide} * kSide * 4, 7);
  for (auto _ : state) {
    for (int layer = 0; layer < kLayers; ++layer) {
      // The new buffer is zeroed before the copy, and that is timed too.
      std::vector<uint8_t> copy(source.size());
      std::memcpy(copy.data(), source.data(), source.size());
      benchmark::DoNotOptimize(copy.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kLayers} * kSide * kSide * 4);
}
BENCHMARK(BM_PsdImportCopyReference)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace morv
