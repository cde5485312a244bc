#include "platform/gui/theme.hpp"

#include <atomic>

namespace morv::platform {
namespace {

// Written once before the window opens, read by the UI thread.
std::atomic<SystemTheme> g_system_theme{SystemTheme::Dark};

}  // namespace

SystemTheme system_theme() { return g_system_theme.load(std::memory_order_relaxed); }

void remember_system_theme(std::optional<bool> prefers_dark) {
  g_system_theme.store(prefers_dark.value_or(true) ? SystemTheme::Dark : SystemTheme::Light,
                       std::memory_order_relaxed);
}

}  // namespace morv::platform
