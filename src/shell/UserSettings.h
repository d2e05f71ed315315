#pragma once

// The windows below the shell keep their settings in the same place.
#include "ui/UserSettings.h"
