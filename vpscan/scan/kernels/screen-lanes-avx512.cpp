// The first stage of the screen for AVX-512, 16 lanes.
#define SCREEN_LANES_NAME screen_lanes_avx512
#include "vpscan/scan/kernels/screen-lanes-inl.h"
#define SCREEN_SLACK_NAME screen_slack_avx512
#include "vpscan/scan/kernels/screen-slack-inl.h"
