#include "vpscan/scan/branch-tables.h"

#include <limits>
#include <optional>

namespace scan {

grid_tp::grid_tp(std::int32_t n, model::arithmetic_tp arithmetic) : n_mb{n}, arithmetic_mb{arithmetic}
{
    const bool accurate = arithmetic == model::arithmetic_tp::accurate;
    for (std::int32_t i = 0; i <= n; ++i) {
        ratio_mb.push_back(model::ratio(i, n));
        root_mb.push_back(accurate ? model::accurate::root_u_1mu(ratio_mb.back())
                                   : model::compatible::root_u_1mu(ratio_mb.back()));
        root_approx_mb.push_back(static_cast<double>(root_mb.back()));
        complement_mb.push_back(model::complement_root(i, n));
    }
}

branch_table_tp branch_table(const grid_tp& grid, double x, double y, model::P_rule_tp rule,
                             bool T_left_out)
{
    // The general rule's parts that depend on x and y alone, once for the whole table.
    const bool accurate = grid.arithmetic_mb == model::arithmetic_tp::accurate;
    const bool general = rule == model::P_rule_tp::general;
    std::optional<model::compatible::P_general_row_tp> compatible_row;
    std::optional<model::accurate::P_general_row_tp> accurate_row;
    if (general && accurate)
        accurate_row.emplace(x, y);
    else if (general)
        compatible_row.emplace(x, y);
    // T = (z x^2 + (1 - z) y^2)^2 / (2 (x^2 + y^2)) for the screen's share, by
    // one reciprocal for the table (x^2 + y^2 > 0 wherever T is not left out).
    const double x2 = x * x, y2 = y * y;
    const double minus_half_over_x2_y2 = T_left_out ? 0.0 : -0.5 / (x2 + y2);
    branch_table_tp table;
    table.reserve(static_cast<std::size_t>(grid.n_mb) + 1);
    for (std::int32_t i = 0; i <= grid.n_mb; ++i) {
        const double z = grid.ratio(i);
        const long double root_z = grid.root(i);
        long double P_ext;
        if (accurate)
            P_ext = general ? accurate_row->of_z(z) : model::accurate::P(rule, x, y, z);
        else
            // Rounded to double as the record's field P_mb stores it.
            P_ext = general ? static_cast<double>(compatible_row->of_z(z)) : model::compatible::P(rule, x, y, z);
        const auto P = static_cast<double>(P_ext);
        const double t = z * x2 + (1 - z) * y2;
        const double share = T_left_out ? P : P + t * t * minus_half_over_x2_y2;
        table.push_back({x, y, z, root_z, P, P_ext, T_left_out, Q_shape(x, y, z, root_z), share});
    }
    return table;
}

pair_tables_tp pair_tables(const grid_tp& grid, std::int32_t a, std::int32_t b)
{
    const std::int32_t n = grid.n_mb;
    // A zero amplitude on branch 1 is a ratio of 1 on branch 0.
    return {branch_table(grid, grid.ratio(a), grid.ratio(b), model::P_rule(false, a == 0, b == 0),
                         false),
            branch_table(grid, grid.complement(a), grid.complement(b),
                         model::P_rule(false, a == n, b == n), false),
            branch_table(grid, grid.complement(b), grid.complement(a),
                         model::P_rule(false, b == n, a == n), false)};
}

namespace {

// -T as the record computes it, extended.
long double minus_T_of(const branch_tp& b)
{
    return b.T_left_out_mb ? 0.0L : model::minus_T(b.x_mb, b.y_mb, b.z_mb);
}

long double accurate_share(const branch_tp& b)
{
    return model::accurate::vp_share(b.P_ext_mb, minus_T_of(b), b.T_left_out_mb);
}

}  // namespace

double vp_after(double vp, const branch_tp& b)
{
    vp = model::compatible::vp_step(vp, b.P_mb);
    return b.T_left_out_mb ? vp : model::compatible::vp_step(vp, minus_T_of(b));
}

double vp_of(const grid_tp& grid, const branch_tp& b0, const branch_tp& b1)
{
    if (grid.arithmetic_mb == model::arithmetic_tp::accurate)
        return model::accurate::vp_from(accurate_share(b0), accurate_share(b1));
    return vp_after(vp_after(0, b0), b1);
}

void Q_exact_row(const grid_tp& grid, const branch_tp& b, long double* out)
{
    for (std::int32_t g = 0; g <= grid.n_mb; ++g)
        out[g] = b.Q(grid, g);
}

namespace {

// The approximate Q at one gamma, from the shape and the double roots: the
// one expression both rows below use, so that their values are the same bits.
double approx_Q(const Q_shape_tp& q, double w, double root_w)
{
    return q.alpha_mb + q.beta_mb * w + q.gamma_mb * root_w;
}

}  // namespace

void Q_approx_row(const grid_tp& grid, const branch_tp& b, double* out)
{
    // Straight-line double arithmetic over the row: it vectorises.
    const Q_shape_tp q = b.shape_mb;
    const double* w = grid.ratio_mb.data();
    const double* root_w = grid.root_approx_mb.data();
    const std::size_t size = grid.ratio_mb.size();
    for (std::size_t g = 0; g < size; ++g)
        out[g] = approx_Q(q, w[g], root_w[g]);
}

void approx_s_row(const grid_tp& grid, double P_0, const double* Q_0_row, const branch_tp& b1,
                  bool crossed, double* out)
{
    const std::int32_t n = grid.n_mb;
    const double third_plus_P = model::one_third + P_0 + b1.P_mb;
    const Q_shape_tp q = b1.shape_mb;
    const double* w = grid.ratio_mb.data();
    const double* root_w = grid.root_approx_mb.data();
    const auto Q_1 = [&](std::int32_t g) { return approx_Q(q, w[g], root_w[g]); };
    if (crossed) {
        for (std::int32_t g = 0; g <= n; ++g)
            out[g] = third_plus_P - (Q_0_row[g] + Q_1(n - g)) * (1.0 / 3);
        if (n % 2 == 0)
            out[n / 2] = std::numeric_limits<double>::infinity();
    } else {
        for (std::int32_t g = 0; g <= n; ++g)
            out[g] = third_plus_P - (Q_0_row[g] + Q_1(g)) * (1.0 / 3);
    }
}

}  // namespace scan
