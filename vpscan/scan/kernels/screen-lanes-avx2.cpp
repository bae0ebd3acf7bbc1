// The first stage of the screen for AVX2, 8 lanes.
#define SCREEN_LANES_NAME screen_lanes_avx2
#include "vpscan/scan/kernels/screen-lanes-inl.h"
#define SCREEN_SLACK_NAME screen_slack_avx2
#include "vpscan/scan/kernels/screen-slack-inl.h"
