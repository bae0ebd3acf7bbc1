// The first stage of the screen for AVX-512, 16 lanes.
#define SCREEN_LANES_NAME screen_lanes_avx512
#include "screen-lanes-loop.h"
