// The first stage of the screen for any x86-64 (SSE2).
#define SCREEN_LANES_NAME screen_lanes_plain
#include "vpscan/scan/kernels/screen-lanes-inl.h"
#define SCREEN_SLACK_NAME screen_slack_plain
#include "vpscan/scan/kernels/screen-slack-inl.h"
