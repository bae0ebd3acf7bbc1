// vpscan-check-proof FILE [TABLE]: re-verifies a proof that vpscan
// --certify --proof wrote (docs/proof-format.md), leaf by leaf, in MPFI's
// interval arithmetic (MPFR's endpoints), and that its leaves cover the
// domain; with TABLE, that every row's s_lower is the one proven. It shares
// no code with vpscan: the formulas are written afresh (figures.h), so that
// a fault of vpscan's interval type, its elementary functions or its search
// cannot pass here.
//
// What a bin's proof says, and what is checked:
//  - the split tree partitions the root box, which holds [0, pi/2]^4: every
//    split lies strictly inside its box, and the tree ends at its bin's end;
//  - D: the box lies wholly outside theta_a <= theta_b, theta_a + theta_b
//    <= pi/2, which every point reaches by the symmetries (trusted);
//  - V: the box's vp misses the bin widened by 2^-50 on each side;
//  - B and O: s* >= bound at every point of the box in the widened bin, by
//    s*'s enclosure (natural, with its cancelled form, or mean-value form)
//    or, with lambda > 0, by L = s* + lambda (vp - v_top) <= s* there,
//    v_top = min(the widened top, the box's largest vp), or by the
//    second-order form of either (Taylor's theorem, second-order.h); where
//    one evaluation falls short the box is halved (up to 2^8 pieces), which
//    proves the same statement;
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace check {

namespace {

const char* const known_reductions[] = {"gamma-closed-form", "crossed-family", "branch-swap", "ab-swap",
                                        "equal-index-nonnegative"};
constexpr int most_halvings = 8;

using words_tp = std::vector<std::string>;

std::string format(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// The file's lines as words, gzip-compressed or not (zlib reads both), with
// their numbers; comment lines passed over.
class lines_tp {
public:
    explicit lines_tp(const std::string& path) : path_mb(path), file_mb(gzopen(path.c_str(), "rb"), gzclose)
    {
        if (!file_mb)
            throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
        gzbuffer(file_mb.get(), 1 << 20);
    }

    // The next line's words; false at the end of the file.
    bool next(words_tp& words)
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
    // The next line's words; where the file ends before it, a fault:
    // `where` (a bin's "bin K: ", or nothing) and where it ends.
    words_tp expect(const std::string& where, const char* ends)
    {
        words_tp words;
        if (!next(words))
            fail(where + "the file is truncated: it ends " + ends);
        return words;
    }
    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::runtime_error(path_mb + ":" + std::to_string(number_mb) + ": " + what);
    }
    long number() const { return number_mb; }

    double number_of(const std::string& text) const
    {
        return parse(text, std::strtod, [](double v) { return !std::isnan(v); });
    }
    long double extended_of(const std::string& text) const
    {
        return parse(text, std::strtold, [](long double v) { return std::isfinite(v); });
    }

private:
    // All of the text as a number that `valid` takes.
    template <class number_tp, class valid_tp>
    number_tp parse(const std::string& text, number_tp (*strto)(const char*, char**), valid_tp valid) const
    {
        char* end = nullptr;
        const number_tp v = strto(text.c_str(), &end);
        if (text.empty() || *end != '\0' || !valid(v))
            fail("'" + text + "' is not a number");
        return v;
    }
    bool read_line(std::string& line)
    {
        line.clear();
        char chunk[4096];
        while (gzgets(file_mb.get(), chunk, sizeof chunk)) {
            line += chunk;
            if (line.back() == '\n') {
                line.pop_back();
                ++number_mb;
                return true;
            }
        }
        int status = Z_OK;
        gzerror(file_mb.get(), &status);
        if (status != Z_OK && status != Z_STREAM_END)
            fail("the file is damaged (its compression)");
        if (!line.empty())
            fail("the file is truncated: its last line has no end");
        return false;
    }

    std::string path_mb;
    std::unique_ptr<gzFile_s, int (*)(gzFile)> file_mb;
    long number_mb = 0;
};

std::string box_text(const box_tp& box)
{
    std::string text;
    for (std::size_t j = 0; j < n_angles; ++j)
        text += (j ? " x [" : "[") + format(box.lo[j]) + ", " + format(box.hi[j]) + "]";
    return text;
}

struct bin_tp {
    long k = -1;
    interval_tp vp_low, vp_high, low, high;  // the bin and its widened ends
    // The doubles just outside the widened ends, v_lo and v_hi of a convex
    // leaf's G (those the search takes; none of the bin's points lies beyond).
    interval_tp v_lo, v_hi;
    double U = 0, epsilon = 0, s_lower = 0;
    std::string outcome;
    bool witness = false;
    point_tp at{};

    bool misses(const interval_tp& vp) const { return vp.upper() < low.lower() || vp.lower() > high.upper(); }
    // L - lambda v_top, v_top = min(the widened top, the box's largest vp).
    double lagrangian_bound(const interval_tp& L, const interval_tp& vp, const interval_tp& lambda) const
    {
        const interval_tp top = vp.upper() < high.lower() ? interval_tp(vp.upper()) : high;
        return (L - lambda * top).lower();
    }
};

// Whether s* >= bound on the box's points in the widened bin: by the natural
// and mean-value forms, else by halving the box.
bool bound_holds(const bin_tp& bin, const box_tp& box, double lambda, double bound, int halvings)
{
    const interval_tp l(lambda);
    const figures_tp f = figures_over(box.lo, box.hi, true);
    // The natural forms first: where they suffice, the centre is not needed.
    double best = f.s.v.lower();
    if (lambda > 0)
        best = std::fmax(best, bin.lagrangian_bound(f.s.v + l * f.vp.v, f.vp.v, l));
    if (bin.misses(f.vp.v) || best >= bound)
        return true;
    const point_tp c = centre(box);
    const figures_tp at = figures_over(c, c, false);
    const interval_tp vp = intersection(f.vp.v, mean_value(at.vp.v, f.vp.d, box, c));
    if (bin.misses(vp))
        return true;
    best = std::fmax(best, mean_value(at.s.v, f.s.d, box, c).lower());
    std::array<interval_tp, n_angles> dL = f.s.d;
    if (lambda > 0) {
        for (std::size_t j = 0; j < n_angles; ++j)
            dL[j] = f.s.d[j] + l * f.vp.d[j];
        const interval_tp L = intersection(f.s.v + l * f.vp.v, mean_value(at.s.v + l * at.vp.v, dL, box, c));
        best = std::fmax(best, bin.lagrangian_bound(L, vp, l));
    }
    if (best >= bound)
        return true;
    // The second-order form, whose loss is quadratic in the box's width
    // where the first-order forms' is ten times larger.
    if (const std::optional<interval_tp> taylor = second_order_form(box.lo, box.hi, c, l)) {
        best = std::fmax(best, lambda > 0 ? bin.lagrangian_bound(*taylor, vp, l) : taylor->lower());
        if (best >= bound)
            return true;
    }
    if (halvings == 0)
        return false;
    // Halve the side along which L changes most over the box.
    std::size_t split = 0;
    double most = -1;
    for (std::size_t j = 0; j < n_angles; ++j) {
        const double change = std::fmax(std::fabs(dL[j].lower()), std::fabs(dL[j].upper())) * (box.hi[j] - box.lo[j]);
        if (!(change <= most))
            most = change, split = j;
    }
    const std::array<box_tp, 2> half = halves(box, split, c[split]);
    return bound_holds(bin, half[0], lambda, bound, halvings - 1) && bound_holds(bin, half[1], lambda, bound, halvings - 1);
}

// G convex on the box (second-order.h), so above its tangent plane at x0, a
// point of the box; the plane's least value over the box, G(x0) + sum_j
// dG/du_j(x0) (X_j - x0_j), is at least the bound.
bool convex_bound_holds(const bin_tp& bin, const box_tp& box, double lambda, double mu, const point_tp& x0,
                        double bound)
{
    for (std::size_t j = 0; j < n_angles; ++j)
        if (!(box.lo[j] <= x0[j] && x0[j] <= box.hi[j]))
            return false;
    if (!(lambda >= 0 && mu >= 0 && convex_over(box.lo, box.hi, lambda, mu, bin.v_lo, bin.v_hi, 2)))
        return false;
    const figures_tp at = figures_over(x0, x0, true);
    const interval_tp l(lambda), m(mu), above = at.vp.v - bin.v_hi, below = at.vp.v - bin.v_lo;
    const interval_tp along = l + m * (above + below);
    std::array<interval_tp, n_angles> dG;
    for (std::size_t j = 0; j < n_angles; ++j)
        dG[j] = at.s.d[j] + along * at.vp.d[j];
    return mean_value(at.s.v + l * above + m * (above * below), dG, box, x0).lower() >= bound;
}

// A leaf as its kind's argument sees it: its bin, its box, its words (its
// kind first), and whether to check it (false once the bin has failed: the
// rest are only read, their bounds counted).
struct leaf_tp {
    const bin_tp& bin;
    const box_tp& box;
    const words_tp& w;
    const lines_tp& lines;
    bool check;
    double number(std::size_t i) const { return lines.number_of(w[i]); }
};

// Each kind's argument returns the bound its leaf proves (INFINITY for none)
// and, where the leaf is checked and does not hold, why not.
double outside_leaf(const leaf_tp& leaf, std::string& why)
{
    static const interval_tp half_pi = [] {
        interval_tp pi;
        mpfi_const_pi(pi.get());
        return pi / interval_tp(2);
    }();
    const box_tp& box = leaf.box;
    if (leaf.check
        && !(box.lo[0] > box.hi[1] || (interval_tp(box.lo[0]) + interval_tp(box.lo[1]) - half_pi).lower() > 0))
        why = "it is not wholly outside the region the symmetries leave";
    return INFINITY;
}
// No point of the bin in it: then no bound fails.
double vp_leaf(const leaf_tp& leaf, std::string& why)
{
    if (leaf.check && !bound_holds(leaf.bin, leaf.box, 0, INFINITY, most_halvings))
        why = "its vp may lie in the bin";
    return INFINITY;
}
double bound_leaf(const leaf_tp& leaf, std::string& why)
{
    const double lambda = leaf.number(1), bound = leaf.number(2);
    if (!(lambda >= 0))
        why = "a negative multiplier";
    else if (leaf.check && !bound_holds(leaf.bin, leaf.box, lambda, bound, most_halvings))
        why = "s >= " + format(bound) + " does not follow (lambda " + format(lambda) + ")";
    return bound;
}
double convex_leaf(const leaf_tp& leaf, std::string& why)
{
    const double lambda = leaf.number(1), mu = leaf.number(2), bound = leaf.number(7);
    const point_tp x0{leaf.number(3), leaf.number(4), leaf.number(5), leaf.number(6)};
    if (leaf.check && !convex_bound_holds(leaf.bin, leaf.box, lambda, mu, x0, bound))
        why = "s >= " + format(bound) + " does not follow (a convex leaf: G not convex on it, or x0 not in it, "
              "or its tangent plane below the bound)";
    return bound;
}
// s* >= 0 by the surface lemma: s* and its first derivatives across the
// surface vanish on it (trusted, docs/design.md), its second derivative
// across it is checked.
double surface_leaf(const leaf_tp& leaf, std::string& why)
{
    if (leaf.check && !convex_across_surface(leaf.box.lo, leaf.box.hi))
        why = "s >= 0 does not follow across the surface (a surface leaf)";
    return 0;
}

// The leaves' kinds (docs/proof-format.md): letter, words, argument.
struct leaf_kind_tp {
    const char* letter;
    std::size_t words;
    double (*argument)(const leaf_tp&, std::string& why);
};
const leaf_kind_tp leaf_kinds[] = {{"D", 1, outside_leaf}, {"V", 1, vp_leaf},     {"B", 3, bound_leaf},
                                   {"O", 3, bound_leaf},   {"C", 8, convex_leaf}, {"Z", 1, surface_leaf}};

class proof_reader_tp {
public:
    explicit proof_reader_tp(const std::string& path) : lines_mb(path) {}

    // Checks the whole file; every bin's verified s_lower by bin, or
    // throws std::runtime_error on a file that is no proof.
    int run(std::ostream& out, std::map<long, double>& verified)
    {
        read_preamble();
        int failures = 0;
        long bins = 0;
        for (;; ++bins) {
            const words_tp w = lines_mb.expect("", "before its end-of-proof line");
            if (w.size() == 2 && w[0] == "end-of-proof") {
                if (w[1] != std::to_string(bins))
                    lines_mb.fail("end-of-proof counts " + w[1] + " bins, the file has " + std::to_string(bins));
                break;
            }
            read_bin(w);
            if (check_bin()) {
                out << "bin " << bin_mb.k << ": verified s >= " << format(bin_mb.s_lower) << '\n';
                verified[bin_mb.k] = bin_mb.s_lower;
            } else {
                out << "bin " << bin_mb.k << ": not verified: " << failure_mb << '\n';
                ++failures;
            }
        }
        if (words_tp w; lines_mb.next(w))
            lines_mb.fail("lines after end-of-proof");
        if (bins == 0)
            lines_mb.fail("the proof holds no bin");
        return failures;
    }

private:
    void read_preamble()
    {
        words_tp w = lines_mb.expect("", "before its version line");
        if (w.size() != 2 || w[0] != "vpscan-proof")
            lines_mb.fail("not a vpscan proof (its first line is not 'vpscan-proof 1')");
        if (w[1] != "1")
            lines_mb.fail("a proof of version " + w[1] + ", this checker reads version 1");
        w = lines_mb.expect("", "before its reductions line");
        if (w.empty() || w[0] != "reductions" || w.size() != 1 + std::size(known_reductions))
            lines_mb.fail("the reductions line does not name the five reductions this checker knows");
        for (std::size_t i = 1; i < w.size(); ++i)
            if (std::find(std::begin(known_reductions), std::end(known_reductions), w[i]) == std::end(known_reductions))
                lines_mb.fail("unknown reduction '" + w[i] + "'");
        w = lines_mb.expect("", "before its domain line");
        if (w.size() != 1 + 2 * n_angles || w[0] != "domain")
            lines_mb.fail("no domain line of four sides");
        for (std::size_t j = 0; j < n_angles; ++j) {
            root_mb.lo[j] = lines_mb.number_of(w[1 + 2 * j]);
            root_mb.hi[j] = lines_mb.number_of(w[2 + 2 * j]);
            // [0, pi/2] with pi/2 rounded up (it lies between ...d18p+0 and
            // this double): all of [0, pi/2], and nothing beyond pi/2 + 2^-52.
            if (root_mb.lo[j] != 0 || root_mb.hi[j] != 0x1.921fb54442d19p+0)
                lines_mb.fail("the domain is not [0, pi/2] in every angle");
        }
    }

    // bin K vp_low vp_high U u EPS e lambda l outcome o s_lower s boxes n [at x0 x1 x2 x3]
    void read_bin(const words_tp& w)
    {
        static const std::pair<std::size_t, const char*> keys[] = {
            {0, "bin"}, {4, "U"}, {6, "EPS"}, {8, "lambda"}, {10, "outcome"}, {12, "s_lower"}, {14, "boxes"}};
        const auto has_key = [&](const auto& key) { return w[key.first] == key.second; };
        if (!((w.size() == 16 || w.size() == 21) && std::all_of(std::begin(keys), std::end(keys), has_key)))
            lines_mb.fail("not a bin's line");
        bin_tp& bin = bin_mb = bin_tp();
        char* end = nullptr;
        bin.k = std::strtol(w[1].c_str(), &end, 10);
        if (*end != '\0' || bin.k < 0 || bin.k <= last_bin_mb)
            lines_mb.fail("bin '" + w[1] + "' out of order");
        last_bin_mb = bin.k;
        where_mb = "bin " + std::to_string(bin.k) + ": ";
        // The bin's end (a long double) as the sum of two doubles, exactly
        // (its 64-bit significand is a double's 53 bits and at most 11 more),
        // that end widened by 2^-50 towards `out`, and the double beyond it.
        const auto end_of = [&](const std::string& text, double out, interval_tp& end, interval_tp& widened) {
            const long double v = lines_mb.extended_of(text);
            const double high = static_cast<double>(v);
            end = interval_tp(high) + interval_tp(static_cast<double>(v - high));
            widened = end + interval_tp(std::copysign(0x1p-50, out));
            return std::nextafter(static_cast<double>(v + std::copysign(0x1p-50L, out)), out);
        };
        bin.v_lo = end_of(w[2], -INFINITY, bin.vp_low, bin.low);
        bin.v_hi = end_of(w[3], INFINITY, bin.vp_high, bin.high);
        if (!((bin.low - bin.v_lo).lower() >= 0 && (bin.v_hi - bin.high).lower() >= 0))
            lines_mb.fail("the bin's widened ends have no doubles outside them");
        bin.U = lines_mb.number_of(w[5]);
        bin.epsilon = lines_mb.number_of(w[7]);
        lines_mb.number_of(w[9]);  // lambda, the row's: each leaf names its own
        bin.outcome = w[11];
        bin.s_lower = lines_mb.number_of(w[13]);
        if (w.size() == 21 && w[16] != "at")
            lines_mb.fail("not a bin's line");
        bin.witness = w.size() == 21;
        for (std::size_t j = 0; bin.witness && j < n_angles; ++j)
            bin.at[j] = lines_mb.number_of(w[17 + j]);
    }

    // The tree under a node of `box`, in preorder: each leaf checked until
    // one fails, the rest only read.
    void walk(const box_tp& box, int depth = 0)
    {
        if (depth > 1024)  // a search halves boxes down to 2^-44 or so: far less deep
            fail_in("its tree is more than 1024 splits deep");
        const words_tp w = lines_mb.expect(where_mb, "inside the bin");
        const std::string kind = w.empty() ? "" : w[0];
        const auto fail = [&](const std::string& why) {
            if (verified_mb)
                failure_mb = "the leaf at line " + std::to_string(lines_mb.number()) + ", box " + box_text(box) + ": "
                             + why;
            verified_mb = false;
        };
        if (kind == "S" && (w.size() == 2 || w.size() == 3)) {
            const std::size_t j = w[1].size() == 1 && w[1][0] >= '0' && w[1][0] <= '3' ? w[1][0] - '0' : n_angles;
            if (j == n_angles)
                fail_in("a split of no angle '" + w[1] + "'");
            const double at = w.size() == 3 ? lines_mb.number_of(w[2]) : box.lo[j] + (box.hi[j] - box.lo[j]) / 2;
            if (!(box.lo[j] < at && at < box.hi[j]))
                fail("its split point " + format(at) + " is not inside it");
            for (const box_tp& half : halves(box, j, at))
                walk(half, depth + 1);
            return;
        }
        for (const leaf_kind_tp& leaf : leaf_kinds)
            if (kind == leaf.letter && w.size() == leaf.words) {
                std::string why;
                least_bound_mb = std::fmin(least_bound_mb, leaf.argument({bin_mb, box, w, lines_mb, verified_mb}, why));
                if (!why.empty())
                    fail(why);
                return;
            }
        fail_in(kind == "end" ? "the bin ends before its tree does (a hole in the cover)" : "not a node of the tree");
    }

    // Whether the bin's tree and its claim hold; failure_mb says why not.
    bool check_bin()
    {
        verified_mb = true;
        least_bound_mb = INFINITY;
        walk(root_mb);
        const words_tp w = lines_mb.expect(where_mb, "inside the bin");
        if (w.size() != 2 || w[0] != "end" || w[1] != std::to_string(bin_mb.k))
            fail_in("its tree does not end at its end line (a leaf too many, or a hole)");
        if (!verified_mb)
            return false;
        const std::string why = claim_fault();
        if (!why.empty())
            failure_mb = "its claim: " + why;
        return why.empty();
    }

    // What is wrong with the bin's claim, or nothing.
    std::string claim_fault() const
    {
        const bin_tp& bin = bin_mb;
        const interval_tp twelfth = interval_tp(1) / interval_tp(12);
        const bool holds_one_twelfth = (bin.vp_low - twelfth).upper() <= 0 && (bin.vp_high - twelfth).lower() > 0;
        if (!(bin.s_lower <= least_bound_mb))
            return "s_lower " + format(bin.s_lower) + " is above a leaf's bound " + format(least_bound_mb);
        if (holds_one_twelfth && !(bin.s_lower <= 0))
            return "s_lower is above 0, the equal-index family's least s in this bin";
        if (bin.outcome == "certified"
            && !((interval_tp(bin.s_lower) + interval_tp(bin.epsilon) - interval_tp(bin.U)).lower() >= 0))
            return "certified, but s_lower is below U - EPS";
        if (!bin.witness)
            return holds_one_twelfth && bin.U <= 0x1p-40 ? "" : "no witness point of U";
        const figures_tp f = figures_over(bin.at, bin.at, false);
        if (bin.misses(f.vp.v))
            return "the witness point's vp is not in the bin";
        if (!((interval_tp(bin.U) + interval_tp(0x1p-40) - f.s.v).lower() >= 0))
            return "U is below s at the witness point (" + format(f.s.v.upper()) + ")";
        return "";
    }

    [[noreturn]] void fail_in(const std::string& what) const { lines_mb.fail(where_mb + what); }

    lines_tp lines_mb;
    box_tp root_mb;
    bin_tp bin_mb;
    std::string where_mb;  // "bin K: " while bin K is read
    long last_bin_mb = -1;
    bool verified_mb = true;     // no leaf of the bin failed so far
    std::string failure_mb;      // the first that did, or the claim
    double least_bound_mb = 0;   // the least bound of the bin's leaves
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
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "r"), std::fclose);
    if (!f)
        throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    int failures = 0;
    long rows = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, f.get())) {
        if (line[0] == '#' || line[0] == '\n')
            continue;
        std::istringstream in(line);
        long k;
        std::string vp, s, s_lower;
        if (!(in >> k >> vp >> s >> s_lower))
            throw std::runtime_error(path + ": not a certified table's row: " + line);
        ++rows;
        const auto v = verified.find(k);
        const double written = std::strtod(s_lower.c_str(), nullptr);
        const double last_digit = std::fabs(written) * std::pow(10.0, 1 - digits_of(s_lower)) + 1e-300;
        std::string fault;
        if (v == verified.end())
            fault = "no verified proof of its bin";
        else if (!(written <= v->second) || v->second - written > 2 * last_digit)
            fault = "s_lower " + s_lower + " is not the one proven, " + format(v->second);
        if (!fault.empty()) {
            out << "table row " << k << ": " << fault << '\n';
            ++failures;
        }
    }
    if (rows == 0)
        throw std::runtime_error(path + ": no rows");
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
    } catch (const std::runtime_error& e) {
        std::cout << std::flush;
        std::cerr << "vpscan-check-proof: " << e.what() << '\n';
        return 1;
    }
}
