// An image whose stored text is no picture stays out of the SVG export, and
// the status line counts it.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.hpp"
#include "app/jobs/long_job.hpp"
#include "app/files/vector_exports.hpp"
#include "platform/os/file_io.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

TEST(SvgExportCommand, CountsTheImagesLeftOutOnTheStatusLine) {
  testing::TempFolder home;
  const FakeEnv env = home.home_env();
  std::filesystem::create_directories(home / "Desktop");
  FakeClock clock;
  clock.wall = 1700000000.0;
  App app;
  app.document.size = {40, 30};
  // As opened from a project whose image text did not decode: kept as stored.
  app.document.layers[0].images.push_back(
      ImageItem{.id = 7, .pos = {1, 1}, .size = {4, 4}, .png = "\" onload=\"alert(1)"});
  export_svg(app, env, clock);
  finish_long_job(app);
  ASSERT_FALSE(app.status.error) << app.status.message.value_or("");
  const std::string path = home / "Desktop/Morvantine-1700000000.svg";
  EXPECT_EQ(app.status.message,
            "SVG enregistré : " + path + " (1 image(s) illisible(s) laissée(s) de côté)");
  const auto svg = read_whole_file(path);
  ASSERT_TRUE(svg);
  EXPECT_EQ(svg->find("onload"), std::string::npos);
  EXPECT_EQ(svg->find("<image"), std::string::npos);
}

}  // namespace
}  // namespace morv
