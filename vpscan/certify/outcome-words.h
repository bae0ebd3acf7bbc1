// The words of a proof's outcomes, as the proofs and the checkpoints write
// them.
#pragma once

#include "vpscan/certify/certificate.h"

namespace certify {

// "certified", "not-within", "out-of-time", "refuted" or "out-of-boxes"; a
// stopped proof, never written, has no word of its own.
constexpr const char* outcome_word(outcome_tp outcome)
{
    switch (outcome) {
    case outcome_tp::not_within: return "not-within";
    case outcome_tp::out_of_time: return "out-of-time";
    case outcome_tp::refuted: return "refuted";
    case outcome_tp::out_of_boxes: return "out-of-boxes";
    case outcome_tp::certified:
    case outcome_tp::stopped: break;
    }
    return "certified";
}

}  // namespace certify
