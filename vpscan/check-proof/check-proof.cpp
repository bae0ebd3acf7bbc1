// vpscan-check-proof FILE [TABLE]: re-verifies a proof that vpscan
// --certify --proof wrote (docs/proof-format.md), leaf by leaf, in MPFI's
// interval arithmetic (MPFR's endpoints), and that its leaves cover the domain; with TABLE, that
// every row's s_lower is the one proven. It shares no code with vpscan: the
// formulas are written afresh (figures.h), so that a fault of vpscan's
// interval type, its elementary functions or its search cannot pass here.
//
// What a bin's proof says, and what is checked:
//  - the split tree partitions the root box, which holds [0, pi/2]^4: every
//    split lies strictly inside its box, and the tree ends at its bin's end;
//  - D: the box lies wholly outside theta_a <= theta_b, theta_a + theta_b
//    <= pi/2, which every point reaches by the symmetries (trusted);
//  - V: the box's vp misses the bin widened by 2^-50 on each side;
//  - B and O: s* >= bound at every point of the box in the widened bin, by
//    s*'s enclosure (natural or mean-value form) or, with lambda > 0, by
//    L = s* + lambda (vp - v_top) <= s* there, v_top = min(the widened top,
//    the box's largest vp), or by the second-order form of either (Taylor's
//    theorem, second-order.h); where one evaluation falls short the box is
//    halved (up to 2^8 pieces), which proves the same statement;
//  - C: G = s* + lambda (vp - v_hi) + mu (vp - v_hi)(vp - v_lo) <= s* on the
//    bin, convex on the box (its interval Hessian positive definite,
//    second-order.h), so above its tangent plane at x0, whose least value
//    over the box is >= bound;
//  - Z: s* >= 0 by the surface lemma: s* and its first derivatives across
//    theta_a = theta_b, phi_0 = phi_1 vanish on it (trusted), its second
//    derivative across it is positive definite (checked, second-order.h);
//  - the bin's claim: s_lower at most every leaf's bound (and at most 0 in
//    the bin holding 1/12, the equal-index family's least s, trusted), at
//    least U - EPS when the bin says certified, and U reached: s* at the
//    witness point (whose vp lies in the widened bin) at most U + 2^-40.
#include "vpscan/check-proof/second-order.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace check {

namespace {

const char* const known_reductions[] = {"gamma-closed-form", "crossed-family", "branch-swap", "ab-swap",
                                        "equal-index-nonnegative"};
constexpr int most_halvings = 8;


struct proof_error_tp {
    std::string message;
};

// The file's lines, gzip-compressed or not (zlib reads both), with their
// numbers; comment lines passed over.
class lines_tp {
public:
    explicit lines_tp(const std::string& path) : path_mb(path), file_mb(gzopen(path.c_str(), "rb"))
    {
        if (!file_mb)
            throw proof_error_tp{"cannot read " + path + ": " + std::strerror(errno)};
        gzbuffer(file_mb, 1 << 20);
    }
    ~lines_tp() { gzclose(file_mb); }
    lines_tp(const lines_tp&) = delete;
    lines_tp& operator=(const lines_tp&) = delete;

    // The next line's words; false at the end of the file.
    bool next(std::vector<std::string>& words)
    {
        std::string line;
        do {
            if (!read_line(line))
                return false;
        } while (!line.empty() && line[0] == '#');
        words.clear();
        for (std::size_t at = 0; at < line.size();) {
            const std::size_t end = std::min(line.find(' ', at), line.size());
            if (end > at)
                words.emplace_back(line, at, end - at);
            at = end + 1;
        }
        return true;
    }
    std::vector<std::string> expect(const char* what)
    {
        std::vector<std::string> words;
        if (!next(words))
            fail(std::string("the file is truncated: it ends before ") + what);
        return words;
    }
    [[noreturn]] void fail(const std::string& what) const
    {
        throw proof_error_tp{path_mb + ":" + std::to_string(number_mb) + ": " + what};
    }
    long number() const { return number_mb; }

private:
    bool read_line(std::string& line)
    {
        line.clear();
        char chunk[4096];
        while (gzgets(file_mb, chunk, sizeof chunk)) {
            line += chunk;
            if (!line.empty() && line.back() == '\n') {
                line.pop_back();
                ++number_mb;
                return true;
            }
        }
        int status = Z_OK;
        gzerror(file_mb, &status);
        if (status != Z_OK && status != Z_STREAM_END)
            fail("the file is damaged (its compression)");
        if (!line.empty())
            fail("the file is truncated: its last line has no end");
        return false;
    }

    std::string path_mb;
    gzFile file_mb;
    long number_mb = 0;
};

double number_of(const lines_tp& lines, const std::string& text)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || std::isnan(v))
        lines.fail("'" + text + "' is not a number");
    return v;
}

// A long double as the sum of two doubles, exactly (its 64-bit significand
// is a double's 53 bits and a remainder of at most 11).
interval_tp extended_interval(const lines_tp& lines, const std::string& text)
{
    char* end = nullptr;
    const long double v = std::strtold(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(v))
        lines.fail("'" + text + "' is not a number");
    const double high = static_cast<double>(v);
    return interval_tp(high) + interval_tp(static_cast<double>(v - high));
}

struct box_tp {
    point_tp lo, hi;
};

std::string box_text(const box_tp& box)
{
    std::string text;
    char side[96];
    for (std::size_t j = 0; j < n_angles; ++j) {
        std::snprintf(side, sizeof side, "%s[%.17g, %.17g]", j ? " x " : "", box.lo[j], box.hi[j]);
        text += side;
    }
    return text;
}

interval_tp half_pi()
{
    interval_tp p;
    mpfi_const_pi(p.get());
    return p / interval_tp(2);
}

// c + sum_j d_j (x_j - c_j) over the box: the mean-value form.
interval_tp mean_value(const interval_tp& at_centre, const std::array<interval_tp, n_angles>& d, const box_tp& box,
                   const point_tp& centre)
{
    interval_tp sum = at_centre;
    for (std::size_t j = 0; j < n_angles; ++j)
        sum = sum + d[j] * (interval_tp::hull(box.lo[j], box.hi[j]) - interval_tp(centre[j]));
    return sum;
}

struct bin_tp {
    long k = -1;
    interval_tp vp_low, vp_high, low, high;  // the bin and its widened ends
    // The doubles just outside the widened ends, v_lo and v_hi of a convex
    // leaf's G (those the search takes; none of the bin's points lies beyond).
    interval_tp v_lo, v_hi;
    double U = 0, epsilon = 0, lambda = 0, s_lower = 0;
    std::string outcome;
    bool witness = false;
    point_tp at{};
};

class checker_tp {
public:
    explicit checker_tp(const bin_tp& bin) : bin_mb(bin) {}

    bool misses(const interval_tp& vp) const
    {
        return vp.upper() < bin_mb.low.lower() || vp.lower() > bin_mb.high.upper();
    }

    // Whether s* >= bound on the box's points in the widened bin: by the
    // natural and mean-value forms, else by halving the box.
    bool bound_holds(const box_tp& box, double lambda, double bound, int halvings) const
    {
        const interval_tp l(lambda);
        const figures_tp f = figures_over(box.lo, box.hi, true);
        // The natural forms first: where they suffice, the centre is not needed.
        double best = f.s.v.lower();
        if (lambda > 0)
            best = std::fmax(best, lagrangian_bound(f.s.v + l * f.vp.v, f.vp.v, l));
        if (misses(f.vp.v) || best >= bound)
            return true;
        point_tp c;
        for (std::size_t j = 0; j < n_angles; ++j)
            c[j] = box.lo[j] + (box.hi[j] - box.lo[j]) / 2;
        const figures_tp at = figures_over(c, c, false);
        const interval_tp vp = intersection(f.vp.v, mean_value(at.vp.v, f.vp.d, box, c));
        if (misses(vp))
            return true;
        best = std::fmax(best, mean_value(at.s.v, f.s.d, box, c).lower());
        std::array<interval_tp, n_angles> dL = f.s.d;
        if (lambda > 0) {
            for (std::size_t j = 0; j < n_angles; ++j)
                dL[j] = f.s.d[j] + l * f.vp.d[j];
            const interval_tp L = intersection(f.s.v + l * f.vp.v, mean_value(at.s.v + l * at.vp.v, dL, box, c));
            best = std::fmax(best, lagrangian_bound(L, vp, l));
        }
        if (best >= bound)
            return true;
        // The second-order form, whose loss is quadratic in the box's width
        // where the first-order forms' is ten times larger.
        if (const std::optional<interval_tp> taylor = second_order_form(box.lo, box.hi, c, l)) {
            best = std::fmax(best, lambda > 0 ? lagrangian_bound(*taylor, vp, l) : taylor->lower());
            if (best >= bound)
                return true;
        }
        if (halvings == 0)
            return false;
        // Halve the side along which L changes most over the box.
        std::size_t split = 0;
        double most = -1;
        for (std::size_t j = 0; j < n_angles; ++j) {
            const double change =
                std::fmax(std::fabs(dL[j].lower()), std::fabs(dL[j].upper())) * (box.hi[j] - box.lo[j]);
            if (!(change <= most))
                most = change, split = j;
        }
        box_tp first = box, second = box;
        first.hi[split] = second.lo[split] = c[split];
        return bound_holds(first, lambda, bound, halvings - 1) && bound_holds(second, lambda, bound, halvings - 1);
    }

    // L - lambda v_top, v_top = min(the widened top, the box's largest vp).
    double lagrangian_bound(const interval_tp& L, const interval_tp& vp, const interval_tp& lambda) const
    {
        const interval_tp top = vp.upper() < bin_mb.high.lower() ? interval_tp(vp.upper()) : bin_mb.high;
        return (L - lambda * top).lower();
    }

    // A convex leaf: G convex on the box (second-order.h), so above its
    // tangent plane at x0, a point of the box; the plane's least value over
    // the box, G(x0) + sum_j dG/du_j(x0) (X_j - x0_j), is at least the bound.
    bool convex_bound_holds(const box_tp& box, double lambda, double mu, const point_tp& x0, double bound) const
    {
        for (std::size_t j = 0; j < n_angles; ++j)
            if (!(box.lo[j] <= x0[j] && x0[j] <= box.hi[j]))
                return false;
        if (!(lambda >= 0 && mu >= 0 && convex_over(box.lo, box.hi, lambda, mu, bin_mb.v_lo, bin_mb.v_hi, 2)))
            return false;
        const figures_tp at = figures_over(x0, x0, true);
        const interval_tp l(lambda), m(mu), above = at.vp.v - bin_mb.v_hi, below = at.vp.v - bin_mb.v_lo;
        const interval_tp along = l + m * (above + below);
        std::array<interval_tp, n_angles> dG;
        for (std::size_t j = 0; j < n_angles; ++j)
            dG[j] = at.s.d[j] + along * at.vp.d[j];
        return mean_value(at.s.v + l * above + m * (above * below), dG, box, x0).lower() >= bound;
    }

    bool outside_the_fundamental_region(const box_tp& box) const
    {
        return box.lo[0] > box.hi[1] || (interval_tp(box.lo[0]) + interval_tp(box.lo[1]) - half_pi()).lower() > 0;
    }

private:
    const bin_tp& bin_mb;
};

struct bin_result_tp {
    bool verified = true;
    std::string failure;  // the first leaf that failed, or the claim
    double least_bound = INFINITY;
};

class proof_reader_tp {
public:
    explicit proof_reader_tp(const std::string& path) : lines_mb(path) {}

    // Checks the whole file; every bin's verified s_lower by bin, or
    // throws proof_error_tp on a file that is no proof.
    int run(std::ostream& out, std::map<long, double>& verified)
    {
        read_preamble();
        int failures = 0;
        long bins = 0;
        for (std::vector<std::string> w = lines_mb.expect("its end-of-proof line");; w = lines_mb.expect("its end-of-proof line")) {
            if (w.size() == 2 && w[0] == "end-of-proof") {
                if (w[1] != std::to_string(bins))
                    lines_mb.fail("end-of-proof counts " + w[1] + " bins, the file has " + std::to_string(bins));
                break;
            }
            const bin_tp bin = read_bin_header(w);
            ++bins;
            const bin_result_tp r = check_bin(bin);
            if (r.verified) {
                out << "bin " << bin.k << ": verified s >= " << format(bin.s_lower) << '\n';
                verified[bin.k] = bin.s_lower;
            } else {
                out << "bin " << bin.k << ": not verified: " << r.failure << '\n';
                ++failures;
            }
        }
        std::vector<std::string> rest;
        if (lines_mb.next(rest))
            lines_mb.fail("lines after end-of-proof");
        if (bins == 0)
            lines_mb.fail("the proof holds no bin");
        return failures;
    }

    static std::string format(double v)
    {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", v);
        return text;
    }

private:
    void read_preamble()
    {
        std::vector<std::string> w = lines_mb.expect("its version line");
        if (w.size() != 2 || w[0] != "vpscan-proof")
            lines_mb.fail("not a vpscan proof (its first line is not 'vpscan-proof 1')");
        if (w[1] != "1")
            lines_mb.fail("a proof of version " + w[1] + ", this checker reads version 1");
        w = lines_mb.expect("its reductions line");
        if (w.empty() || w[0] != "reductions" || w.size() != 1 + std::size(known_reductions))
            lines_mb.fail("the reductions line does not name the five reductions this checker knows");
        for (std::size_t i = 1; i < w.size(); ++i)
            if (std::find(std::begin(known_reductions), std::end(known_reductions), w[i]) == std::end(known_reductions))
                lines_mb.fail("unknown reduction '" + w[i] + "'");
        w = lines_mb.expect("its domain line");
        if (w.size() != 1 + 2 * n_angles || w[0] != "domain")
            lines_mb.fail("no domain line of four sides");
        for (std::size_t j = 0; j < n_angles; ++j) {
            root_mb.lo[j] = number_of(lines_mb, w[1 + 2 * j]);
            root_mb.hi[j] = number_of(lines_mb, w[2 + 2 * j]);
            // [0, pi/2] inside it, and nothing beyond pi/2 + 2^-52.
            if (root_mb.lo[j] != 0 || (interval_tp(root_mb.hi[j]) - half_pi()).upper() < 0
                || root_mb.hi[j] > 0x1.921fb54442d19p+0)
                lines_mb.fail("the domain is not [0, pi/2] in every angle");
        }
    }

    bin_tp read_bin_header(const std::vector<std::string>& w)
    {
        // bin K vp_low vp_high U u EPS e lambda l outcome o s_lower s boxes n [at x0 x1 x2 x3]
        if (!((w.size() == 16 || w.size() == 21) && w[0] == "bin" && w[4] == "U" && w[6] == "EPS"
              && w[8] == "lambda" && w[10] == "outcome" && w[12] == "s_lower" && w[14] == "boxes"))
            lines_mb.fail("not a bin's line");
        bin_tp bin;
        char* end = nullptr;
        bin.k = std::strtol(w[1].c_str(), &end, 10);
        if (*end != '\0' || bin.k < 0 || bin.k <= last_bin_mb)
            lines_mb.fail("bin '" + w[1] + "' out of order");
        last_bin_mb = bin.k;
        bin.vp_low = extended_interval(lines_mb, w[2]);
        bin.vp_high = extended_interval(lines_mb, w[3]);
        const interval_tp margin(0x1p-50);
        bin.low = bin.vp_low - margin;
        bin.high = bin.vp_high + margin;
        bin.v_lo = std::nextafter(static_cast<double>(std::strtold(w[2].c_str(), nullptr) - 0x1p-50L), -INFINITY);
        bin.v_hi = std::nextafter(static_cast<double>(std::strtold(w[3].c_str(), nullptr) + 0x1p-50L), INFINITY);
        if (!((bin.low - bin.v_lo).lower() >= 0 && (bin.v_hi - bin.high).lower() >= 0))
            lines_mb.fail("the bin's widened ends have no doubles outside them");
        bin.U = number_of(lines_mb, w[5]);
        bin.epsilon = number_of(lines_mb, w[7]);
        bin.lambda = number_of(lines_mb, w[9]);
        bin.outcome = w[11];
        bin.s_lower = number_of(lines_mb, w[13]);
        if (w.size() == 21) {
            if (w[16] != "at")
                lines_mb.fail("not a bin's line");
            bin.witness = true;
            for (std::size_t j = 0; j < n_angles; ++j)
                bin.at[j] = number_of(lines_mb, w[17 + j]);
        }
        return bin;
    }

    // The tree under a node of `box`, in preorder: each leaf checked until
    // one fails, the rest only read.
    void walk(const checker_tp& checker, const bin_tp& bin, const box_tp& box, bin_result_tp& r, int depth = 0)
    {
        if (depth > 1024)  // a search halves boxes down to 2^-44 or so: far less deep
            fail_in(bin, "its tree is more than 1024 splits deep");
        const std::vector<std::string> w = expect_in(bin);
        const std::string& kind = w.empty() ? "" : w[0];
        const auto fail = [&](const std::string& why) {
            if (r.verified)
                r.failure = "the leaf at line " + std::to_string(lines_mb.number()) + ", box " + box_text(box)
                            + ": " + why;
            r.verified = false;
        };
        if (kind == "S" && (w.size() == 2 || w.size() == 3)) {
            const std::size_t j = w[1].size() == 1 && w[1][0] >= '0' && w[1][0] <= '3' ? w[1][0] - '0' : n_angles;
            if (j == n_angles)
                fail_in(bin, "a split of no angle '" + w[1] + "'");
            const double at = w.size() == 3 ? number_of(lines_mb, w[2]) : box.lo[j] + (box.hi[j] - box.lo[j]) / 2;
            if (!(box.lo[j] < at && at < box.hi[j]))
                fail("its split point " + format(at) + " is not inside it");
            box_tp first = box, second = box;
            first.hi[j] = second.lo[j] = at;
            walk(checker, bin, first, r, depth + 1);
            walk(checker, bin, second, r, depth + 1);
            return;
        }
        if ((kind == "D" || kind == "V") && w.size() == 1) {
            if (!r.verified)
                return;
            if (kind == "D" && !checker.outside_the_fundamental_region(box))
                fail("it is not wholly outside the region the symmetries leave");
            // No point of the bin in it: then no bound fails.
            if (kind == "V" && !checker.bound_holds(box, 0, INFINITY, most_halvings))
                fail("its vp may lie in the bin");
            return;
        }
        if ((kind == "B" || kind == "O") && w.size() == 3) {
            const double lambda = number_of(lines_mb, w[1]), bound = number_of(lines_mb, w[2]);
            r.least_bound = std::fmin(r.least_bound, bound);
            if (!(lambda >= 0))
                fail("a negative multiplier");
            else if (r.verified && !checker.bound_holds(box, lambda, bound, most_halvings))
                fail("s >= " + format(bound) + " does not follow (lambda " + format(lambda) + ")");
            return;
        }
        if (kind == "C" && w.size() == 8) {
            const double lambda = number_of(lines_mb, w[1]), mu = number_of(lines_mb, w[2]);
            const double bound = number_of(lines_mb, w[7]);
            const point_tp x0{number_of(lines_mb, w[3]), number_of(lines_mb, w[4]), number_of(lines_mb, w[5]),
                              number_of(lines_mb, w[6])};
            r.least_bound = std::fmin(r.least_bound, bound);
            if (r.verified && !checker.convex_bound_holds(box, lambda, mu, x0, bound))
                fail("s >= " + format(bound) + " does not follow (a convex leaf: G not convex on it, or x0 not in it, "
                     "or its tangent plane below the bound)");
            return;
        }
        // s* >= 0 by the surface lemma: s* and its first derivatives across
        // the surface vanish on it (trusted, docs/design.md), its second
        // derivative across it is checked.
        if (kind == "Z" && w.size() == 1) {
            r.least_bound = std::fmin(r.least_bound, 0.0);
            if (r.verified && !convex_across_surface(box.lo, box.hi))
                fail("s >= 0 does not follow across the surface (a surface leaf)");
            return;
        }
        fail_in(bin, kind == "end" ? "the bin ends before its tree does (a hole in the cover)" : "not a node of the tree");
    }

    bin_result_tp check_bin(const bin_tp& bin)
    {
        bin_result_tp r;
        const checker_tp checker(bin);
        walk(checker, bin, root_mb, r);
        const std::vector<std::string> w = expect_in(bin);
        if (w.size() != 2 || w[0] != "end" || w[1] != std::to_string(bin.k))
            fail_in(bin, "its tree does not end at its end line (a leaf too many, or a hole)");
        if (!r.verified)
            return r;
        const auto claim = [&](const std::string& why) {
            r.verified = false;
            r.failure = "its claim: " + why;
        };
        const bool holds_one_twelfth =
            (bin.vp_low - interval_tp(1) / interval_tp(12)).upper() <= 0 && (bin.vp_high - interval_tp(1) / interval_tp(12)).lower() > 0;
        if (!(bin.s_lower <= r.least_bound))
            claim("s_lower " + format(bin.s_lower) + " is above a leaf's bound " + format(r.least_bound));
        else if (holds_one_twelfth && !(bin.s_lower <= 0))
            claim("s_lower is above 0, the equal-index family's least s in this bin");
        else if (bin.outcome == "certified" && !((interval_tp(bin.s_lower) + interval_tp(bin.epsilon) - interval_tp(bin.U)).lower() >= 0))
            claim("certified, but s_lower is below U - EPS");
        else if (bin.witness) {
            const figures_tp f = figures_over(bin.at, bin.at, false);
            if (f.vp.v.upper() < bin.low.lower() || f.vp.v.lower() > bin.high.upper())
                claim("the witness point's vp is not in the bin");
            else if (!((interval_tp(bin.U) + interval_tp(0x1p-40) - f.s.v).lower() >= 0))
                claim("U is below s at the witness point (" + format(f.s.v.upper()) + ")");
        } else if (!holds_one_twelfth || !(bin.U <= 0x1p-40))
            claim("no witness point of U");
        return r;
    }

    [[noreturn]] void fail_in(const bin_tp& bin, const std::string& what) const
    {
        lines_mb.fail("bin " + std::to_string(bin.k) + ": " + what);
    }
    std::vector<std::string> expect_in(const bin_tp& bin)
    {
        std::vector<std::string> words;
        if (!lines_mb.next(words))
            fail_in(bin, "the file is truncated: it ends inside the bin");
        return words;
    }

    lines_tp lines_mb;
    box_tp root_mb;
    long last_bin_mb = -1;
};

// The number of significant digits a decimal text carries.
int digits_of(const std::string& text)
{
    int digits = 0;
    bool leading = true;
    for (const char c : text) {
        if (c == 'e' || c == 'E')
            break;
        if (c >= '1' && c <= '9')
            leading = false;
        if (c >= '0' && c <= '9' && !leading)
            ++digits;
    }
    return digits;
}

// Every row's s_lower at most the one proven, and within its last digit.
int check_table(const std::string& path, const std::map<long, double>& verified, std::ostream& out)
{
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        throw proof_error_tp{"cannot read " + path + ": " + std::strerror(errno)};
    int failures = 0;
    long rows = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        if (line[0] == '#' || line[0] == '\n')
            continue;
        std::istringstream in(line);
        long k;
        std::string vp, s, s_lower;
        if (!(in >> k >> vp >> s >> s_lower)) {
            std::fclose(f);
            throw proof_error_tp{path + ": not a certified table's row: " + line};
        }
        ++rows;
        const auto v = verified.find(k);
        const double written = std::strtod(s_lower.c_str(), nullptr);
        const double last_digit = std::fabs(written) * std::pow(10.0, 1 - digits_of(s_lower)) + 1e-300;
        if (v == verified.end()) {
            out << "table row " << k << ": no verified proof of its bin\n";
            ++failures;
        } else if (!(written <= v->second) || v->second - written > 2 * last_digit) {
            out << "table row " << k << ": s_lower " << s_lower << " is not the one proven, "
                << proof_reader_tp::format(v->second) << '\n';
            ++failures;
        }
    }
    std::fclose(f);
    if (rows == 0)
        throw proof_error_tp{path + ": no rows"};
    return failures;
}

}  // namespace

}  // namespace check

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3 || argv[1][0] == '-') {
        const bool help = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
        (help ? std::cout : std::cerr)
            << "usage: vpscan-check-proof FILE [TABLE]\n"
               "Re-verifies the proof FILE written by vpscan --certify EPS --proof FILE in MPFI's\n"
               "interval arithmetic, and with TABLE (that run's table) that every row's s_lower is\n"
               "the one proven. Prints per bin 'bin K: verified s >= S_LOWER' or the first leaf\n"
               "it cannot verify; exit status 0 only when every bin verifies.\n";
        return help ? 0 : 2;
    }
    try {
        std::map<long, double> verified;
        check::proof_reader_tp reader(argv[1]);
        int failures = reader.run(std::cout, verified);
        if (argc == 3)
            failures += check::check_table(argv[2], verified, std::cout);
        std::cout << std::flush;
        if (failures > 0) {
            std::cerr << "vpscan-check-proof: " << failures << (failures == 1 ? " failure" : " failures") << '\n';
            return 1;
        }
        return 0;
    } catch (const check::proof_error_tp& e) {
        std::cout << std::flush;
        std::cerr << "vpscan-check-proof: " << e.message << '\n';
        return 1;
    }
}
