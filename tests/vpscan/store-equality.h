// Field-by-field, bit-for-bit comparison of two stores, explaining the first
// differences it finds.
#pragma once

#include "vpscan/min-s-vps.h"
#include "tests/vpscan/store-fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace store_equality {

// The figures are printed with %a, which is exact, so two doubles that differ in their last bit
// also read differently in the message.
inline std::string describe(const s_vp_tp& r)
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "(%d, %d, %d, %d, %d, %d, %d) s=%a vp=%a a=(%a, %a) b=(%a, %a) beta=(%a, %a) "
                  "gamma=(%a, %a) P=(%a, %a)",
                  r.i_a_0_mb, r.i_b_0_mb, r.i_beta_0_mb, r.i_beta_1_mb, r.i_gamma_0_mb,
                  r.i_gamma_1_mb, r.i_max_mb, r.s_mb, r.vp_mb, r.a_mb[0], r.a_mb[1], r.b_mb[0],
                  r.b_mb[1], r.beta_mb[0], r.beta_mb[1], r.gamma_mb[0], r.gamma_mb[1], r.P_mb[0],
                  r.P_mb[1]);
    return text;
}

// Every field, each double bitwise: -0.0 differs from 0.0, and a NaN equals
// the same NaN.
inline bool records_equal(const s_vp_tp& x, const s_vp_tp& y)
{
    // The indices are compared as well as the figures, so a bin kept by another offer with
    // identical figures still counts as different.
    const std::array<double, 12> xd = store_fixture::figures_of(x), yd = store_fixture::figures_of(y);
    for (std::size_t i = 0; i < xd.size(); ++i)
        if (!store_fixture::same_bits(xd[i], yd[i]))
            return false;
    return store_fixture::indices_of(x) == store_fixture::indices_of(y);
}

// Stops describing after a few differing bins.
inline ::testing::AssertionResult stores_equal(const min_s_vps_tp& expected,
                                               const min_s_vps_tp& actual)
{
    // Equal bin counts are needed before the loop, which uses one index for both stores.
    if (expected.n_steps_mb != actual.n_steps_mb
        || expected.bins_mb.size() != actual.bins_mb.size())
        return ::testing::AssertionFailure() << "stores of different shape";
    int differences = 0;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (std::size_t k = 0; k < expected.bins_mb.size(); ++k) {
        const s_vp_tp* e = expected.bins_mb[k].get();
        const s_vp_tp* a = actual.bins_mb[k].get();
        // Two empty bins agree. The null checks come first, so records_equal only gets two
        // existing records; a bin filled in just one store counts as a difference.
        if ((!e && !a) || (e && a && records_equal(*e, *a)))
            continue;
        // The first difference turns the result into a failure before any text is added to it. The
        // count goes up here for every differing bin, described or not.
        if (differences++ == 0)
            result = ::testing::AssertionFailure();
        if (differences <= 5)
            result << "\nbin " << k << ": expected " << (e ? describe(*e) : "empty")
                   << "\n       actual   " << (a ? describe(*a) : "empty");
    }
    // The number is the total, not the remainder: with 8 differing bins, five are described and
    // the last line says 8.
    if (differences > 5)
        result << "\n... " << differences << " bins differ";
    return result;
}

}  // namespace store_equality
