// A store written out as text, every double in hexadecimal floating point,
// so that a fixture made once by the literal offers can pin every bit
// of what the scan keeps.
//
// Format: a first line "# store n_steps N n_bins B", then one line per
// occupied bin, in increasing bin order:
//   k i_a_0 i_b_0 i_beta_0 i_beta_1 i_gamma_0 i_gamma_1 i_max
//     s vp a_0 a_1 b_0 b_1 beta_0 beta_1 gamma_0 gamma_1 P_0 P_1
// (one line, fields separated by single blanks, doubles as printf's %a).
#pragma once

#include "vpscan/min-s-vps.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace store_fixture {

// One kept record as the file holds it.
struct entry_tp {
    std::int32_t k;
    std::array<std::int32_t, 7> indices;  // the s_vp_tp constructor's argument order
    std::array<double, 12> figures;       // s, vp, a, b, beta, gamma, P (branch 0 first)
};

struct fixture_tp {
    std::int32_t n_steps = 0;
    std::int32_t n_bins = 0;
    std::vector<entry_tp> entries;
};

// Bitwise: -0.0 differs from 0.0.
inline bool same_bits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

inline std::array<double, 12> figures_of(const s_vp_tp& r)
{
    return {r.s_mb,        r.vp_mb,       r.a_mb[0],     r.a_mb[1],     r.b_mb[0], r.b_mb[1],
            r.beta_mb[0],  r.beta_mb[1],  r.gamma_mb[0], r.gamma_mb[1], r.P_mb[0], r.P_mb[1]};
}

inline std::array<std::int32_t, 7> indices_of(const s_vp_tp& r)
{
    return {r.i_a_0_mb,     r.i_b_0_mb,     r.i_beta_0_mb, r.i_beta_1_mb,
            r.i_gamma_0_mb, r.i_gamma_1_mb, r.i_max_mb};
}

inline fixture_tp fixture_of(const min_s_vps_tp& store)
{
    fixture_tp f{store.n_steps_mb, static_cast<std::int32_t>(store.bins_mb.size()), {}};
    for (std::size_t k = 0; k < store.bins_mb.size(); ++k)
        if (const s_vp_tp* r = store.bins_mb[k].get())
            f.entries.push_back({static_cast<std::int32_t>(k), indices_of(*r), figures_of(*r)});
    return f;
}

inline void write(std::ostream& out, const fixture_tp& f)
{
    out << "# store n_steps " << f.n_steps << " n_bins " << f.n_bins << '\n';
    char number[64];
    for (const entry_tp& e : f.entries) {
        out << e.k;
        for (std::int32_t i : e.indices)
            out << ' ' << i;
        for (double d : e.figures) {
            std::snprintf(number, sizeof number, "%a", d);
            out << ' ' << number;
        }
        out << '\n';
    }
}

// Throws std::runtime_error naming the line that does not fit the format.
inline fixture_tp read(std::istream& in)
{
    fixture_tp f;
    std::string line;
    if (!std::getline(in, line)
        || std::sscanf(line.c_str(), "# store n_steps %d n_bins %d", &f.n_steps, &f.n_bins) != 2)
        throw std::runtime_error("store fixture: the first line is not \"# store n_steps N n_bins B\"");
    for (int number = 2; std::getline(in, line); ++number) {
        std::istringstream fields(line);
        entry_tp e{};
        fields >> e.k;
        for (std::int32_t& i : e.indices)
            fields >> i;
        for (double& d : e.figures) {
            std::string text;
            fields >> text;
            char* end = nullptr;
            d = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0')
                fields.setstate(std::ios::failbit);
        }
        std::string rest;
        if (!fields || (fields >> rest))
            throw std::runtime_error("store fixture: line " + std::to_string(number)
                                     + " is not a stored record: " + line);
        f.entries.push_back(e);
    }
    return f;
}


inline fixture_tp read_file(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("store fixture: cannot open " + path);
    return read(in);
}

// The store a fixture describes: every record constructed again from its
// seven integers and put into its bin. Throws std::runtime_error, naming the
// bin and both sets of figures in %a, where a constructed record differs from
// the file by a single bit, or lands in another bin.
inline std::unique_ptr<min_s_vps_tp> rebuild(const fixture_tp& f)
{
    auto store = std::make_unique<min_s_vps_tp>(f.n_steps, f.n_bins);
    for (const entry_tp& e : f.entries) {
        const auto& i = e.indices;
        auto r = std::make_unique<s_vp_tp>(i[0], i[1], i[2], i[3], i[4], i[5], i[6]);
        const std::array<double, 12> built = figures_of(*r);
        bool same = store->bin_index(r->vp_mb) == e.k;
        for (std::size_t n = 0; n < built.size(); ++n)
            same = same && same_bits(built[n], e.figures[n]);
        if (!same) {
            std::ostringstream why;
            why << "store fixture: bin " << e.k << " holds a record that rebuilds differently:";
            char number[64];
            for (std::size_t n = 0; n < built.size(); ++n) {
                std::snprintf(number, sizeof number, " %a/%a", e.figures[n], built[n]);
                why << number;
            }
            throw std::runtime_error(why.str());
        }
        store->bins_mb.at(static_cast<std::size_t>(e.k)) = std::move(r);
    }
    return store;
}

// Later fixtures' records, offered in order after the earlier ones, under the
// store's rule: a record takes its bin when the bin is empty or its s is less
// (or unordered). Merging the stores of consecutive slices this way gives the
// store of all of them.
inline fixture_tp merge(const std::vector<fixture_tp>& parts)
{
    if (parts.empty())
        throw std::runtime_error("store fixture: nothing to merge");
    std::vector<std::unique_ptr<entry_tp>> bins(static_cast<std::size_t>(parts[0].n_bins));
    for (const fixture_tp& part : parts) {
        if (part.n_steps != parts[0].n_steps || part.n_bins != parts[0].n_bins)
            throw std::runtime_error("store fixture: parts of different grids");
        for (const entry_tp& e : part.entries) {
            std::unique_ptr<entry_tp>& bin = bins.at(static_cast<std::size_t>(e.k));
            if (!bin || !(e.figures[0] >= bin->figures[0]))
                bin = std::make_unique<entry_tp>(e);
        }
    }
    fixture_tp merged{parts[0].n_steps, parts[0].n_bins, {}};
    for (const auto& bin : bins)
        if (bin)
            merged.entries.push_back(*bin);
    return merged;
}

}  // namespace store_fixture
