/*
 * Checks which mode a list of arguments selects, how the icon size text becomes a number, and what
 * writing the icon leaves on disk. The first two tests work on plain values. The last writes into
 * a temporary folder and compares the status, the two output streams and the leading bytes of the
 * files, then decodes one PNG with stb_image.
 */
#include "app/cli.hpp"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <sstream>

#include "platform/os/file_io.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

TEST(CommandLine, SwitchesAreExactAndPositional) {
  struct Case {
    std::vector<std::string> args;
    CliMode mode;
  };
  // A switch counts only as the first argument after the program name and in its exact case. The
  // icon switch also needs a path after it, while the self-test ignores extra arguments.
  const Case cases[] = {
      {{"morvantine"}, CliMode::Editor},
      {{"morvantine", "--dump-icon"}, CliMode::Editor},
      {{"morvantine", "--DUMP-ICON", "x.png"}, CliMode::Editor},
      {{"morvantine", "--dump-icon", "x.png"}, CliMode::DumpIcon},
      {{"morvantine", "--sandbox-selftest", "extra"}, CliMode::SelfTest},
      {{"morvantine", "--Sandbox-Selftest"}, CliMode::Editor},
      {{"morvantine", "file.json", "--dump-icon", "x.png"}, CliMode::Editor},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "none");
    EXPECT_EQ(parse_command_line(c.args).mode, c.mode);
  }
  EXPECT_EQ(parse_command_line({"m", "--dump-icon", "a.png", "+64"}).icon_size, 64u);
}

TEST(CommandLine, IconSize) {
  struct Case {
    std::optional<std::string> text;
    uint64_t want;
  };
  // One leading plus is accepted. Text with anything else beside digits, or a number past 64 bits,
  // falls back to 1024. Zero passes through here and is refused later by write_icon_file.
  const Case cases[] = {
      {std::nullopt, 1024},
      {"", 1024},
      {"+", 1024},
      {"+64", 64},
      {"64", 64},
      {"-64", 1024},
      {"64px", 1024},
      {"++64", 1024},
      {"18446744073709551615", 18446744073709551615ull},
      {"99999999999999999999", 1024},
      {"0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.value_or("(none)"));
    EXPECT_EQ(parse_icon_size(c.text), c.want);
  }
}

TEST(DumpIcon, WritesByExtensionOrFailsWith101) {
  const morv::testing::TempFolder folder;
  const std::string dir = folder.path();
  struct Case {
    std::string name;
    uint64_t size;
    int status;
    std::string magic;
  };
  const Case cases[] = {
      {"out.PNG", 64, 0, "\x89PNG"},
      {"out.jpeg", 32, 0, "\xFF\xD8\xFF"},
      {"out.gif", 16, 0, "GIF8"},
      {"out.webp", 16, 0, "RIFF"},
      {"out.tif", 16, 0, "II*"},
      {"out.bmp", 16, 0, "BM"},
      {"out", 16, 101, ""},
      {"out.xyz", 16, 101, ""},
      {"zero.png", 0, 101, ""},
      {"big.png", 16385, 101, ""},
      {"huge.png", 18446744073709551615ull, 101, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name;
    std::ostringstream out, err;
    EXPECT_EQ(write_icon_file(path, c.size, out, err), c.status);
    if (c.status == 0) {
      EXPECT_EQ(out.str(), "Icône écrite : " + path + " (" + std::to_string(c.size) + "px)\n");
      auto bytes = read_whole_file(path);
      ASSERT_TRUE(bytes);
      EXPECT_EQ(bytes->substr(0, c.magic.size()), c.magic);
    } else {
      EXPECT_EQ(out.str(), "");
      EXPECT_EQ(err.str().rfind("écriture PNG: ", 0), 0u) << err.str();
      // Each row has its own file name, so a file found here could not come from an earlier
      // success.
      EXPECT_FALSE(file_exists(path));
    }
  }
  std::ostringstream out, err;
  write_icon_file(dir + "/big.png", 16385, out, err);
  EXPECT_EQ(err.str(), "écriture PNG: taille trop grande (16385 > 16384)\n");

  // The PNG decodes, independently, to the drawn size.
  ASSERT_EQ(write_icon_file(dir + "/check.png", 256, out, err), 0);
  int w = 0, h = 0, n = 0;
  stbi_uc* px = stbi_load((dir + "/check.png").c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 256);
  EXPECT_EQ(h, 256);
  // The alpha byte of the pixel at x 128, y 20: (20 * 256 + 128) * 4 + 3 = 20995.
  EXPECT_EQ(px[(20 * 256 + 128) * 4 + 3], 255);
  stbi_image_free(px);
}

}  // namespace
}  // namespace morv
