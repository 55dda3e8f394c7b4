#pragma once

#include "store/store_settings.h"

namespace kiv {

struct AppPaths;
struct Settings;

// The settings the mail store works with, taken from the program settings and folders.
StoreSettings StoreSettingsOf(const Settings& settings, const AppPaths& paths);

}  // namespace kiv
