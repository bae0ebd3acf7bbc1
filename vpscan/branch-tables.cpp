/*
 * Tabulates, for one grid and one pair x, y, the values that are read again and again. grid_tp
 * holds the figures that depend on the index alone, branch_table makes one branch of each index,
 * and Q_rows_tp computes a row from its branch when first asked. Q_rows_tp keeps a pointer to the
 * table, so reset() must come before row() and the table must outlive its use.
 */
#include "branch-tables.h"

#include <optional>
#include <type_traits>

grid_tp::grid_tp(std::int32_t n) : n_mb{n}
{
    // Both ends count: n = 100 gives 101 entries, and an index i is also the position in each
    // vector.
    for (std::int32_t i = 0; i <= n; ++i) {
        ratio_mb.push_back(branch::ratio(i, n));
        root_mb.push_back(branch::root_u_1mu(ratio_mb.back()));
        root_approx_mb.push_back(static_cast<double>(root_mb.back()));
        complement_mb.push_back(branch::complement_root(i, n));
    }
}

branch_table_tp branch_table(const grid_tp& grid, double x, double y, branch::P_rule_tp rule,
                             bool T_left_out)
{
    // Rule 4's parts that depend on x and y alone, once for the whole table.
    std::optional<branch::P_general_row_tp> general;
    if (rule == branch::P_rule_tp::general)
        general.emplace(x, y);
    branch_table_tp table;
    table.reserve(static_cast<std::size_t>(grid.n_mb) + 1);
    for (std::int32_t i = 0; i <= grid.n_mb; ++i) {
        const double z = grid.ratio(i);
        const long double root_z = grid.root(i);
        // Rounded to double as the record's field P_mb stores it.
        const double P = general ? static_cast<double>(general->of_z(z)) : branch::P(rule, x, y, z);
        const long double minus_T = T_left_out ? 0.0L : branch::minus_T(x, y, z);
        // minus_T is a long double, so the sum is rounded to double once, by the cast.
        table.push_back({x, y, z, root_z, P, minus_T, T_left_out, Q_shape(x, y, z, root_z),
                         static_cast<double>(P + minus_T)});
    }
    return table;
}

double vp_after(double vp, const branch_tp& b)
{
    // Two steps in this order, since one step with the sum could round differently. With
    // T_left_out_mb the second is skipped, not taken with the stored zero.
    vp = branch::vp_step(vp, b.P_mb);
    return b.T_left_out_mb ? vp : branch::vp_step(vp, b.minus_T_mb);
}

// One block holds all rows: 101 points take 10201 values, and row b starts at b * size_mb. size_mb
// must be declared before values_mb, whose size depends on it.
template <typename value_tp>
Q_rows_tp<value_tp>::Q_rows_tp(const grid_tp& grid)
    : grid_mb{grid}, size_mb{static_cast<std::size_t>(grid.n_mb) + 1},
      values_mb(size_mb * size_mb), filled_mb(size_mb, false)
{
}

// Only the flags are cleared; old values stay until row() overwrites them, so a pointer from
// before must not be read as the new table's row.
template <typename value_tp>
void Q_rows_tp<value_tp>::reset(const branch_table_tp& branches)
{
    branches_mb = &branches;
    filled_mb.assign(size_mb, false);
}

template <typename value_tp>
const value_tp* Q_rows_tp<value_tp>::row(std::int32_t i_beta)
{
    const auto b = static_cast<std::size_t>(i_beta);
    value_tp* values = &values_mb[b * size_mb];
    if (filled_mb[b])
        return values;
    const branch_tp& branch = (*branches_mb)[b];
    if constexpr (std::is_same_v<value_tp, double>) {
        // Straight-line double arithmetic over the row: it vectorises.
        const Q_shape_tp q = branch.shape_mb;
        const double* w = grid_mb.ratio_mb.data();
        const double* root_w = grid_mb.root_approx_mb.data();
        // q is a local copy, so writing through values cannot change its coefficients during the
        // loop.
        for (std::size_t g = 0; g < size_mb; ++g)
            values[g] = q.alpha_mb + q.beta_mb * w[g] + q.gamma_mb * root_w[g];
    } else {
        for (std::int32_t g = 0; g <= grid_mb.n_mb; ++g)
            values[g] = branch.Q(grid_mb, g);
    }
    filled_mb[b] = true;
    return values;
}

// The templates are defined in this source file, so another value type needs its own line here to
// link.
template class Q_rows_tp<long double>;
template class Q_rows_tp<double>;
