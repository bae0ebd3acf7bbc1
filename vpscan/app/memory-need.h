// What a run needs in memory, estimated from its options before any work, so
// that a run the process's memory limit cannot hold (ulimit -v) is refused
// at once instead of failing after minutes of scanning.
#pragma once

#include "vpscan/app/command-line.h"

#include <cstdint>
#include <optional>
#include <string>

namespace app {

// The bytes the run needs at least (low on purpose: a run is refused only
// when even this does not fit). Measured: a bin costs the store, the shared
// kept s and the screen about 40 bytes, and each thread's own store and
// screen (the scan's threads, at most one a step) about 40 more; a step a few hundred bytes (the branch tables); the
// refinement (and the proofs after it) about 200 bytes a bin for its rows.
std::uint64_t memory_need(const scan_options_tp& options, int n_threads);

// The least of the process's limits on its address space and its data
// (RLIMIT_AS, RLIMIT_DATA), or nothing when neither is set.
std::optional<std::uint64_t> memory_limit();

// "not enough memory for N steps and B bins: about X GB needed, Y GB
// allowed" when the need exceeds the limit, else nothing.
std::optional<std::string> memory_refusal(const scan_options_tp& options, int n_threads);

}  // namespace app
