/*
 * Settles the vector path on the first request and answers both queries from that one cached
 * result, so path and error always agree.
 */
#include "vpscan/scan/path-choice.h"

#include <cstdlib>

namespace scan {

namespace {

struct choice_tp {
    simd_path_tp path;
    std::optional<std::string> error;
};

choice_tp read_choice()
{
    const char* text = std::getenv("VPSCAN_SIMD_PATH");
    // Set but empty counts as unset: the widest path, without an error.
    if (!text || !*text)
        return {best_simd_path(), std::nullopt};
    const std::string given = std::string("VPSCAN_SIMD_PATH=") + text;
    const std::optional<simd_path_tp> named = simd_path_named(text);
    if (!named)
        return {best_simd_path(), given + " names no path (plain, avx2, avx512)"};
    if (!simd_path_supported(*named))
        return {best_simd_path(), given + ": this processor has no " + text + " path"};
    return {*named, std::nullopt};
}

const choice_tp& choice()
{
    // Initialised once even when threads race here; a later change to the environment goes unseen.
    static const choice_tp c = read_choice();
    return c;
}

}  // namespace

simd_path_tp chosen_simd_path() { return choice().path; }

std::optional<std::string> simd_path_choice_error() { return choice().error; }

}  // namespace scan
