/*
 * Animated PNG files are encoded, taken apart by a small chunk parser written for these tests, and
 * then shown to outside tools. chunks_of splits a file and checks its CRCs, and unfiltered
 * inflates a picture's zlib stream and undoes the row filter, so pixels can be compared with the
 * sources without using the writer's own code. Smooth pictures exercise the deflated form and
 * noise the stored form. The last test writes a file to a temporary directory and runs whichever
 * optional tools are installed.
 */
#include "io/apng_writer.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/image_tools.hpp"

namespace morv {
namespace {

using testing::Picture;
using testing::run_tool;
using testing::TempDir;

uint32_t be32(const uint8_t* p) {
  // The first three bytes are widened before shifting; as a plain int, a first byte of 128 or more
  // shifted by 24 would not fit.
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// One parsed chunk: data excludes the length, type and CRC fields, and chunks_of sets crc_ok.
struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
  bool crc_ok = false;
};

// The chunks after the signature, as a reader that knows nothing of our writer
// sees them.
std::vector<Chunk> chunks_of(const std::vector<uint8_t>& file) {
  std::vector<Chunk> out;
  size_t pos = 8;
  // The 12 bytes are the chunk's overhead: length, type and CRC, 4 each. A chunk with no data,
  // such as IEND, is exactly that long.
  while (pos + 12 <= file.size()) {
    const uint32_t len = be32(&file[pos]);
    // A length running past the end stops the walk, and pos then falls short of the file size, so
    // the check after the loop reports it.
    if (pos + 12 + len > file.size()) break;
    Chunk c{std::string(file.begin() + static_cast<long>(pos) + 4,
                        file.begin() + static_cast<long>(pos) + 8),
            std::vector<uint8_t>(file.begin() + static_cast<long>(pos) + 8,
                                 file.begin() + static_cast<long>(pos + 8 + len))};
    // The CRC covers the type and the data but not the length field, hence the start at pos + 4
    // and the size len + 4.
    c.crc_ok = crc32(0, &file[pos + 4], len + 4) == be32(&file[pos + 8 + len]);
    out.push_back(std::move(c));
    pos += 12 + len;
  }
  EXPECT_EQ(pos, file.size()) << "bytes after the last chunk";
  return out;
}

Picture noise_picture(uint32_t w, uint32_t h) {
  Picture p{w, h, std::vector<uint8_t>(size_t{w} * h * 4)};
  uint32_t s = 99;
  for (auto& b : p.rgba) {
    s = s * 1664525u + 1013904223u;
    // The top byte is used because the low bits of such a generator repeat after short periods.
    // The fixed seed gives the same picture on every run.
    b = static_cast<uint8_t>(s >> 24);
  }
  return p;
}

std::vector<AnimationPicture> frames_of(const std::vector<Picture>& pictures,
                                        const std::vector<uint32_t>& delays) {
  std::vector<AnimationPicture> out;
  for (size_t i = 0; i < pictures.size(); ++i) {
    out.push_back({{pictures[i].rgba.data(), pictures[i].width, pictures[i].height}, delays[i]});
  }
  return out;
}

// The rows as they were before filtering, from a zlib stream of a picture.
std::vector<uint8_t> unfiltered(const std::vector<uint8_t>& zlib, uint32_t w, uint32_t h,
                                int& filter) {
  std::vector<uint8_t> raw(size_t{h} * (w * 4 + 1));
  // Holds the buffer's capacity going in and the number of bytes written coming out, so the second
  // check catches a stream that is too short.
  uLongf len = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &len, zlib.data(), zlib.size()), Z_OK);
  EXPECT_EQ(len, raw.size());
  std::vector<uint8_t> out;
  // The first row's filter byte is handed back to the caller, and the other rows must match it.
  // Just types 0 (none) and 1 (left neighbour) are undone here.
  filter = raw[0];
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = raw.data() + y * (w * 4 + 1);
    EXPECT_EQ(row[0], filter);
    for (uint32_t i = 0; i < w * 4; ++i) {
      // The neighbour is the same channel one pixel back, taken from the bytes already restored; a
      // row's first pixel has none and uses 0. Sums wrap at 256: a stored 10 after a restored 250
      // gives 4.
      const uint8_t left = filter == 1 && i >= 4 ? out[out.size() - 4] : 0;
      out.push_back(static_cast<uint8_t>(row[1 + i] + left));
    }
  }
  return out;
}

TEST(ApngWriter, ChunksInOrderWithSequenceNumbersAndDelays) {
  const std::vector<Picture> pictures{testing::smooth_picture(7, 5), noise_picture(7, 5),
                                      testing::smooth_picture(7, 5)};
  const auto file = encode_apng(frames_of(pictures, {100, 20, 5000}));
  ASSERT_TRUE(file) << file.error();
  ASSERT_EQ(std::vector<uint8_t>(file->begin(), file->begin() + 8),
            (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
  const std::vector<Chunk> chunks = chunks_of(*file);
  std::vector<std::string> types;
  for (const Chunk& c : chunks) {
    types.push_back(c.type);
    EXPECT_TRUE(c.crc_ok) << c.type;
  }
  ASSERT_EQ(types, (std::vector<std::string>{"IHDR", "acTL", "fcTL", "IDAT", "fcTL", "fdAT", "fcTL",
                                             "fdAT", "IEND"}));
  // Width 7, height 5, 8 bits per channel, colour type 6 (RGBA), then zeros for compression,
  // filter method and no interlacing.
  EXPECT_EQ(chunks[0].data, (std::vector<uint8_t>{0, 0, 0, 7, 0, 0, 0, 5, 8, 6, 0, 0, 0}));
  EXPECT_EQ(be32(&chunks[1].data[0]), 3u);
  // A play count of 0 means the animation loops without end.
  EXPECT_EQ(be32(&chunks[1].data[4]), 0u);
  const size_t fctl[] = {2, 4, 6};
  const uint16_t delays[] = {100, 20, 5000};
  // fcTL and fdAT share one counter while IDAT carries no number: the control chunks get 0, 1 and
  // 3, and the two fdATs get 2 and 4.
  const uint32_t sequence[] = {0, 1, 3};
  for (size_t f = 0; f < 3; ++f) {
    SCOPED_TRACE(f);
    const std::vector<uint8_t>& d = chunks[fctl[f]].data;
    ASSERT_EQ(d.size(), 26u);
    EXPECT_EQ(be32(&d[0]), sequence[f]);
    EXPECT_EQ(be32(&d[4]), 7u);
    EXPECT_EQ(be32(&d[8]), 5u);
    EXPECT_EQ(be32(&d[12]), 0u);
    EXPECT_EQ(be32(&d[16]), 0u);
    EXPECT_EQ(d[20] << 8 | d[21], delays[f]);
    // The delay is a fraction of a second, so a denominator of 1000 lets milliseconds be stored
    // unrounded.
    EXPECT_EQ(d[22] << 8 | d[23], 1000);
    EXPECT_EQ(d[24], 0);
    // Blend 0 replaces the canvas pixels instead of compositing over them, which the noise picture
    // needs because its alpha varies.
    EXPECT_EQ(d[25], 0);
  }
  EXPECT_EQ(be32(&chunks[5].data[0]), 2u);  // the fdATs
  EXPECT_EQ(be32(&chunks[7].data[0]), 4u);

  // Every picture's pixels, whichever form it took.
  const std::vector<uint8_t> data[] = {chunks[3].data,
                                       {chunks[5].data.begin() + 4, chunks[5].data.end()},
                                       {chunks[7].data.begin() + 4, chunks[7].data.end()}};
  for (size_t f = 0; f < 3; ++f) {
    int filter = -1;
    EXPECT_EQ(unfiltered(data[f], 7, 5, filter), pictures[f].rgba) << f;
  }
}

TEST(ApngWriter, SmoothPicturesDeflateAndNoiseIsStored) {
  const Picture smooth = testing::smooth_picture(300, 40);
  const Picture noise = noise_picture(300, 40);
  const std::vector<uint8_t> a = compress_apng_picture({smooth.rgba.data(), 300, 40});
  const std::vector<uint8_t> b = compress_apng_picture({noise.rgba.data(), 300, 40});
  const uint64_t stored = stored_zlib_size(300, 40);
  // 40 rows of 1,201 bytes: one stored block.
  EXPECT_EQ(stored, 2u + 5u + 40u * 1201u + 4u);
  // One row of 16,384 pixels is 65,537 bytes with its filter byte, 2 more than a stored block can
  // hold, so a second block header is counted.
  EXPECT_EQ(stored_zlib_size(16384, 1), 2u + 5u * 2u + 65537u + 4u);
  EXPECT_LT(a.size(), stored);
  EXPECT_EQ(b.size(), stored);
  int filter = -1;
  EXPECT_EQ(unfiltered(a, 300, 40, filter), smooth.rgba);
  EXPECT_EQ(filter, 1);
  EXPECT_EQ(unfiltered(b, 300, 40, filter), noise.rgba);
  EXPECT_EQ(filter, 0);
  // Stored blocks across row ends, and the last one marked final.
  const Picture wide = noise_picture(16384, 2);
  const std::vector<uint8_t> c = compress_apng_picture({wide.rgba.data(), 16384, 2});
  EXPECT_EQ(c.size(), stored_zlib_size(16384, 2));
  EXPECT_EQ(unfiltered(c, 16384, 2, filter), wide.rgba);
}

TEST(ApngWriter, FrameDataSplitsAtTheLimit) {
  std::vector<uint8_t> data(12);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> out{0, 0, 0, 0, 0, 0, 0, 0};  // stands for the signature
  uint32_t sequence = 7;
  // Twelve bytes with a limit of 5 give pieces of 5, 5 and 2, numbered 7, 8 and 9, and sequence is
  // left at the next free number, 10. The limit counts picture bytes, without the 4 of the
  // sequence number.
  append_frame_data_chunks(out, data, sequence, 5);
  EXPECT_EQ(sequence, 10u);
  const std::vector<Chunk> chunks = chunks_of(out);
  ASSERT_EQ(chunks.size(), 3u);
  std::vector<uint8_t> joined;
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(chunks[i].type, "fdAT");
    EXPECT_TRUE(chunks[i].crc_ok);
    EXPECT_EQ(be32(chunks[i].data.data()), 7 + i);
    EXPECT_EQ(chunks[i].data.size(), 4u + (i < 2 ? 5u : 2u));
    joined.insert(joined.end(), chunks[i].data.begin() + 4, chunks[i].data.end());
  }
  EXPECT_EQ(joined, data);
  // PNG allows a chunk length of at most 2^31 - 1, and 4 of those bytes go to the sequence number.
  EXPECT_EQ(kMaxFrameDataBytes, 2147483643u);
}

TEST(ApngWriter, RefusesNoPictureAndMixedSizes) {
  EXPECT_FALSE(encode_apng({}));
  const std::vector<Picture> pictures{noise_picture(3, 3), noise_picture(3, 4)};
  EXPECT_FALSE(encode_apng(frames_of(pictures, {100, 100})));
}

bool tool_present(const std::string& name) {
  return run_tool("sh", {"-c", "command -v " + name}).ok;
}

// A file that cannot be opened gives an empty text, so the search for the delay in it fails the
// test.
std::string text_of(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// pngcheck (every CRC and the chunk order), apngdis (frames, delays,
// pixels), ImageMagick (the default image) and ffprobe when present.
TEST(ApngWriter, IndependentReadersAgree) {
  const std::vector<Picture> pictures{testing::smooth_picture(20, 10), noise_picture(20, 10),
                                      testing::smooth_picture(20, 10)};
  const auto file = encode_apng(frames_of(pictures, {100, 20, 5000}));
  ASSERT_TRUE(file) << file.error();
  TempDir dir;
  const std::string path = dir / "anim.png";
  testing::write_bytes(path, *file);

  if (tool_present("pngcheck")) {
    const auto check = run_tool("pngcheck", {"-v", path});
    EXPECT_TRUE(check.ok) << check.out << check.err;
    EXPECT_NE(check.out.find("No errors detected"), std::string::npos) << check.out;
  } else {
    // A message instead of GTEST_SKIP, which would leave the test and drop the checks that follow.
    std::cout << "pngcheck is not installed: its check is skipped\n";
  }

  if (tool_present("apngdis")) {
    const auto split = run_tool("apngdis", {path, "frame"});
    ASSERT_TRUE(split.ok) << split.out << split.err;
    const char* delays[] = {"delay=100/1000", "delay=20/1000", "delay=5000/1000"};
    for (size_t f = 0; f < 3; ++f) {
      SCOPED_TRACE(f);
      // apngdis numbers its output files from 1, so frame4.png would mean one frame too many.
      const std::string n = std::to_string(f + 1);
      EXPECT_NE(text_of(dir / ("frame" + n + ".txt")).find(delays[f]), std::string::npos);
      const Picture read = testing::magick_read(dir / ("frame" + n + ".png"));
      EXPECT_EQ(read.rgba, pictures[f].rgba);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "frame4.png"));
  } else {
    std::cout << "apngdis is not installed: its check is skipped\n";
  }

  // Read as an ordinary PNG, the file shows its IDAT picture, which is the first frame.
  const Picture first = testing::magick_read(path);
  EXPECT_EQ(first.width, 20u);
  EXPECT_EQ(first.rgba, pictures[0].rgba);

  if (tool_present("ffprobe")) {
    const auto probe =
        run_tool("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0",
                             "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path});
    // Comparing one character leaves out the line end after the count.
    EXPECT_EQ(probe.out.substr(0, 1), "3") << probe.out << probe.err;
  }
}

}  // namespace
}  // namespace morv
