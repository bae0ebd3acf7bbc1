// The grid's offers for one value of i_a_0, without building the
// configurations that cannot change the store.
#pragma once

#include "vpscan/scan/bin-screen.h"
#include "vpscan/scan/path-choice.h"

#include <cstdint>

class min_s_vps_tp;

namespace scan {

// Leaves the store in exactly the state that offer_slice_literally (the same
// arguments) would leave it in: the same record in every bin, bit for bit,
// whichever path of vector code the screen takes. Needs n_steps >= 2.
//
// With sharing.kept, it also skips groups whose bound lies strictly above an
// s kept elsewhere (and tells what it keeps); the store then holds, in every
// bin, the literal record wherever that is the first least s of the whole
// scan, and otherwise a record of no smaller s (see sample-in-parallel.h for
// why the merged stores are the literal one). With sharing.stop set, it ends
// early, leaving a store that is good for nothing but the bin.
void scan_slice(min_s_vps_tp& store, std::int32_t n_steps, std::int32_t i_a_0,
                simd_path_tp path = chosen_simd_path(), scan_sharing_tp sharing = {});

}  // namespace scan
