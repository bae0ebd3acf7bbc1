// Which vector instruction set a program's wide loops use, chosen at run time
// from what the processor has (the default build runs on any x86-64), and
// named for tests, benchmarks and messages. vpscan's screen and rcrdtable's
// byte index both choose here.
//
// Include this only where the code is compiled for plain x86-64: an inline
// function that a file built with -mavx2 also emitted could be the copy the
// linker keeps for the whole program.
#pragma once

#include <array>
#include <optional>
#include <string_view>

// plain: the SSE2 of every x86-64 processor; avx2; avx512: AVX-512F, BW and
// VL with POPCNT (every processor with AVX-512BW has the other three). Both
// wider paths also ask for BMI1, which every processor with AVX2 has, so that
// the scalar code beside their loops may use its bit instructions.
enum class simd_path_tp { plain, avx2, avx512 };

inline constexpr std::array<simd_path_tp, 3> all_simd_paths_list = {
    simd_path_tp::plain, simd_path_tp::avx2, simd_path_tp::avx512};

inline bool simd_path_supported(simd_path_tp path)
{
    switch (path) {
    case simd_path_tp::plain: return true;
    case simd_path_tp::avx2: return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
    case simd_path_tp::avx512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
               && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("popcnt")
               && __builtin_cpu_supports("bmi");
    }
    return false;
}

// The widest path the processor has.
inline simd_path_tp best_simd_path()
{
    for (simd_path_tp path : {simd_path_tp::avx512, simd_path_tp::avx2})
        if (simd_path_supported(path))
            return path;
    return simd_path_tp::plain;
}

inline const char* simd_path_name(simd_path_tp path)
{
    switch (path) {
    case simd_path_tp::plain: return "plain";
    case simd_path_tp::avx2: return "avx2";
    case simd_path_tp::avx512: return "avx512";
    }
    return "unknown";
}

// The path of a name ("plain", "avx2", "avx512"), or none.
inline std::optional<simd_path_tp> simd_path_named(std::string_view name)
{
    for (simd_path_tp path : all_simd_paths_list)
        if (name == simd_path_name(path))
            return path;
    return std::nullopt;
}
