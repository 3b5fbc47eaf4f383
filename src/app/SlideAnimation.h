#pragma once

// The slide animation lives in the UI kit; this header keeps the main window's include working.
#include "ui/SlideAnimation.h"
