#include "h2.h"
#include "misc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
const approx_tp outside_enumeration = static_cast<approx_tp>(7);

struct approx_row_tp {
    double x, y;
    approx_tp comp;
    double eps;
    bool equal;
};

const approx_row_tp approx_rows[] = {
    // negative eps: the default 1e-05 of each mode
    {100, 100.0005, aprx_r, -1, true},   // bound 1e-05 * 100 = 0.001
    {100, 100.0005, aprx_a, -1, false},
    {100, 100.002, aprx_r, -1, false},
    {1, 1.000009, aprx_a, -3, true},
    // inclusive bounds
    {1, 1.5, aprx_a, 0.5, true},
    {2, 3, aprx_r, 0.5, true},           // bound 0.5 * 2, the smaller magnitude
    {2, 3, aprx_r, 0.4999999, false},
    {3, 2, aprx_r, 0.4, false},          // relative to 2, not to 3 or the mean
    // zero and negative zero admit only equality; -0.0 is not "less than zero"
    {1, 1, aprx_a, 0.0, true},
    {1, 1.0000000000000002, aprx_a, 0.0, false},
    {1, 1.0000000000000002, aprx_a, -0.0, false},
    {1, 1.0000000000000002, aprx_r, -0.0, false},
    // NaN eps: no default, always false
    {1, 1, aprx_a, nan, false},
    {1, 1, aprx_r, nan, false},
    // NaN and infinite arguments
    {nan, 1, aprx_a, 1, false},
    {1, nan, aprx_r, 1, false},
    {nan, nan, aprx_a, inf, false},
    {inf, inf, aprx_a, 1, false},
    {inf, inf, aprx_r, 1, false},
    {inf, 1e308, aprx_a, inf, true},
    {-inf, 1, aprx_r, 1, false},
    // two zeros are relatively equal, a zero and anything else never
    {0, 0, aprx_r, 0, true},
    {0, -0.0, aprx_r, 1e-300, true},
    {0, 1e-300, aprx_r, 1e300, false},
    // a comp outside the enumeration compares relatively
    {100, 100.0005, outside_enumeration, -1, true},
    {0.001, 0.0015, outside_enumeration, 0.4, false},
};

TEST(approx_eq, table_of_cases_in_both_orders)
{
    for (const approx_row_tp& row : approx_rows) {
        EXPECT_EQ(approx_eq(row.x, row.y, row.comp, row.eps), row.equal)
            << row.x << " " << row.y << " comp " << static_cast<int>(row.comp) << " eps " << row.eps;
        EXPECT_EQ(approx_eq(row.y, row.x, row.comp, row.eps), row.equal)
            << "swapped: " << row.y << " " << row.x;
    }
}

TEST(approx_eq, defaults_and_modes)
{
    EXPECT_EQ(aprx_r, 0);
    EXPECT_EQ(aprx_a, 1);
    EXPECT_EQ(default_eps_r, 1e-05);
    EXPECT_EQ(default_eps_a, 1e-05);
}

TEST(operator_tp, read_accessor_is_row_by_row_and_a_copy)
{
    const complex_double a{1, 2}, b{3, 4}, c{5, 6}, d{7, 8};
    operator_tp M(a, b, c, d);
    EXPECT_EQ(M(0, 0), a);
    EXPECT_EQ(M(0, 1), b);
    EXPECT_EQ(M(1, 0), c);
    EXPECT_EQ(M(1, 1), d);
    const operator_tp& read_only = M;
    complex_double copy = read_only(1, 0);
    copy = {9, 9};
    EXPECT_EQ(read_only(1, 0), c);
    EXPECT_EQ(M.A_mb[2], c);
}

}  // namespace
