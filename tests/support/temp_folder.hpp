// A fresh folder under the system's temporary folder, removed with all its
// content at the end of the test; with home_env(), a fake HOME pointing at it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/os/env.hpp"

namespace morv::testing {

class TempFolder {
 public:
  // Named after the test that makes it, so that a folder left behind says
  // whose it is.
  TempFolder() {
    std::string name = "morv-test-";
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
      std::string test_name = std::string(test->test_suite_name()) + "." + test->name();
      std::replace(test_name.begin(), test_name.end(), '/', '_');
      name += test_name.substr(0, 120) + "-";
    }
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "XXXXXX")).string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  FakeEnv home_env() const {
    FakeEnv env;
    env.set("HOME", path_);
    return env;
  }

 private:
  std::string path_;
};

}  // namespace morv::testing
