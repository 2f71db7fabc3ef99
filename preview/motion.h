#pragma once

// The movement arithmetic lives in the screen core, shared with both engines.
#include "scenecore/motion.h"
