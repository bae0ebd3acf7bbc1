// vpscan --certify --proof and vpscan-check-proof as a user runs them: a good
// proof passes (made with 1 or 3 threads, the same file), and proofs damaged
// the ways a faulty search or a faulty file would damage them are refused,
// naming the bin: the cover with a hole or a strip dropped, the symmetry cut
// widened, a box moved, a bound raised above the truth, U lowered below the
// least s, an unknown reduction, a truncated file; a table whose s_lower is
// not the one proven. The leaves with their symmetry images fill the domain.
#include "tests/support/run-program.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string vpscan = run_program::quoted(VPSCAN_PATH);
const std::string checker = run_program::quoted(CHECKER_PATH);
constexpr double half_pi = 1.5707963267948966;

// A small certified run with its proof (3 bins at EPS 0.2, 1.4 x 10^4
// boxes, a second or two to check), plain text so that the tests can edit it.
struct fixture_tp {
    std::string folder, proof, table;
    std::vector<std::string> lines;
};

const fixture_tp& fixture()
{
    static const fixture_tp f = [] {
        fixture_tp f;
        // A folder of this process's own: ctest runs each test in a process
        // of its own, several at once.
        f.folder = ::testing::TempDir() + "check-proof-" + std::to_string(getpid());
        std::system(("rm -rf " + run_program::quoted(f.folder) + " && mkdir -p " + run_program::quoted(f.folder)).c_str());
        f.proof = f.folder + "/proof.txt";
        f.table = f.folder + "/table.txt";
        const run_program::result_tp r =
            run_program::run(vpscan + " --steps 5 --bins 20 --certify 0.2 --proof " + run_program::quoted(f.proof)
                             + " --output " + run_program::quoted(f.table));
        EXPECT_EQ(r.status, 0) << r.err;
        std::istringstream in(run_program::read_file(f.proof));
        for (std::string line; std::getline(in, line);)
            f.lines.push_back(line);
        return f;
    }();
    return f;
}

std::string write(const std::string& name, const std::vector<std::string>& lines)
{
    const std::string path = fixture().folder + "/" + name;
    std::ofstream out(path);
    for (const std::string& line : lines)
        out << line << '\n';
    return path;
}

run_program::result_tp check(const std::string& path, const std::string& table = "")
{
    return run_program::run(checker + " " + run_program::quoted(path)
                            + (table.empty() ? "" : " " + run_program::quoted(table)));
}

// The proof's nodes with their boxes (a split without its point halves its
// side at lo + (hi - lo) / 2, as the format says).
struct node_tp {
    std::size_t line;
    int bin;
    std::array<double, 4> lo, hi;
    char kind;
};

std::vector<node_tp> nodes_of(const std::vector<std::string>& lines)
{
    std::vector<node_tp> nodes;
    std::vector<node_tp> pending;
    int bin = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.rfind("bin ", 0) == 0) {
            bin = std::atoi(l.c_str() + 4);
            node_tp root{0, bin, {0, 0, 0, 0}, {}, 0};
            root.hi.fill(0x1.921fb54442d19p+0);
            pending = {root};
            continue;
        }
        if (pending.empty() || l.empty() || !std::strchr("SDVBOC", l[0]))
            continue;
        node_tp n = pending.back();
        pending.pop_back();
        n.line = i;
        n.kind = l[0];
        nodes.push_back(n);
        if (n.kind == 'S') {
            const int j = l[2] - '0';
            const double at = l.size() > 4 ? std::strtod(l.c_str() + 4, nullptr) : n.lo[j] + (n.hi[j] - n.lo[j]) / 2;
            node_tp first = n, second = n;
            first.hi[j] = second.lo[j] = at;
            pending.push_back(second);
            pending.push_back(first);
        }
    }
    return nodes;
}

// The area of the box's (theta_a, theta_b) face inside theta_a <= theta_b,
// theta_a + theta_b <= pi/2: the length of theta_b's part is piecewise
// linear in theta_a, with its kinks among these points.
double area_in_region(const node_tp& n)
{
    const double x0 = n.lo[0], x1 = n.hi[0], y0 = n.lo[1], y1 = n.hi[1];
    const auto length = [&](double x) { return std::fmax(0.0, std::fmin(y1, half_pi - x) - std::fmax(y0, x)); };
    std::vector<double> at{x0, x1};
    for (const double k : {y0, y1, half_pi - y0, half_pi - y1, half_pi / 2})
        if (k > x0 && k < x1)
            at.push_back(k);
    std::sort(at.begin(), at.end());
    double area = 0;
    for (std::size_t i = 0; i + 1 < at.size(); ++i)
        area += (at[i + 1] - at[i]) * (length(at[i]) + length(at[i + 1])) / 2;
    return area;
}

double volume(const node_tp& n, double face)
{
    return face * (n.hi[2] - n.lo[2]) * (n.hi[3] - n.lo[3]);
}

TEST(check_proof, a_good_proof_passes_with_its_table)
{
    const run_program::result_tp r = check(fixture().proof, fixture().table);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const std::string& line : fixture().lines)
        if (line.rfind("bin ", 0) == 0) {
            const int k = std::atoi(line.c_str() + 4);
            const std::size_t at = line.find(" s_lower ") + 9;
            const double s_lower = std::strtod(line.c_str() + at, nullptr);
            char expected[80];
            std::snprintf(expected, sizeof expected, "bin %d: verified s >= %.17g\n", k, s_lower);
            EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
        }
}

TEST(check_proof, three_threads_make_the_same_proof)
{
    const std::string path = fixture().folder + "/three.txt.gz";
    const run_program::result_tp r =
        run_program::run(vpscan + " --steps 5 --bins 20 --certify 0.2 --threads 3 --proof " + run_program::quoted(path));
    ASSERT_EQ(r.status, 0) << r.err;
    const run_program::result_tp z = run_program::run("zcat " + run_program::quoted(path));
    EXPECT_EQ(z.out, run_program::read_file(fixture().proof));
}

// A checkpoint keeps certificates, not proofs: a resumed run with --proof
// proves its bins again, and writes the proof an uninterrupted run writes.
TEST(check_proof, a_resumed_run_proves_its_saved_bins_again)
{
    const std::string cp = fixture().folder + "/run.cp", path = fixture().folder + "/resumed.txt";
    const std::string grid = " --steps 5 --bins 20 --certify 0.2";
    ASSERT_EQ(run_program::run(vpscan + grid + " --checkpoint " + run_program::quoted(cp)).status, 0);
    const run_program::result_tp r =
        run_program::run(vpscan + " --resume " + run_program::quoted(cp) + " --proof " + run_program::quoted(path));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("vpscan: the 3 bins proven before are proven again, to write their proofs"),
              std::string::npos)
        << r.err;
    const auto without_comments = [](const std::string& text) {
        std::istringstream in(text);
        std::string kept;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("#", 0) != 0)
                kept += line + "\n";
        return kept;
    };
    EXPECT_EQ(without_comments(run_program::read_file(path)), without_comments(run_program::read_file(fixture().proof)));
}

// Every point of the domain has an image in the fundamental region under the
// symmetries, four images in all: the leaves inside it, four times over,
// fill the domain, and no symmetry leaf reaches into it.
TEST(check_proof, the_leaves_with_their_images_fill_the_domain)
{
    const std::vector<node_tp> nodes = nodes_of(fixture().lines);
    std::map<int, double> inside;
    for (const node_tp& n : nodes)
        if (n.kind != 'S') {
            const double v = volume(n, area_in_region(n));
            if (n.kind == 'D')
                EXPECT_EQ(v, 0) << "line " << n.line + 1;
            else
                inside[n.bin] += v;
        }
    ASSERT_EQ(inside.size(), 3u);
    for (const auto& [bin, v] : inside)
        EXPECT_NEAR(4 * v, std::pow(half_pi, 4), 1e-9) << "bin " << bin;
}

struct damage_tp {
    const char* what;
    std::function<void(std::vector<std::string>&)> damage;
    const char* message;  // what the checker's output must hold
};

// The first line of bin 1 whose node is of this kind and passes the test.
std::size_t first_leaf(const std::vector<std::string>& lines, char kind,
                       const std::function<bool(const node_tp&)>& test = [](const node_tp&) { return true; })
{
    for (const node_tp& n : nodes_of(lines))
        if (n.bin == 1 && n.kind == kind && test(n))
            return n.line;
    ADD_FAILURE() << "no such leaf";
    return 0;
}

// The leaf of bin 1 that holds its witness point (the refined optimum).
std::size_t witness_leaf(const std::vector<std::string>& lines)
{
    std::array<double, 4> at{};
    for (const std::string& l : lines)
        if (l.rfind("bin 1 ", 0) == 0) {
            std::istringstream in(l.substr(l.find(" at ") + 4));
            for (double& v : at) {
                std::string t;
                in >> t;
                v = std::strtod(t.c_str(), nullptr);
            }
        }
    return first_leaf(lines, 'B', [&](const node_tp& n) {
        for (std::size_t j = 0; j < 4; ++j)
            if (!(n.lo[j] <= at[j] && at[j] <= n.hi[j]))
                return false;
        return true;
    });
}

std::string replaced(std::string line, const std::string& from, const std::string& to)
{
    const std::size_t at = line.find(from);
    return at == std::string::npos ? line : line.replace(at, from.size(), to);
}

std::string hex(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

// A field of bin 1's line ("U", "s_lower", ...), and the line with it set.
std::string& bin_line(std::vector<std::string>& lines)
{
    for (std::string& line : lines)
        if (line.rfind("bin 1 ", 0) == 0)
            return line;
    ADD_FAILURE() << "no bin 1";
    return lines.front();
}
std::string field(const std::string& line, const std::string& name)
{
    std::istringstream in(line.substr(line.find(" " + name + " ") + name.size() + 2));
    std::string w;
    in >> w;
    return w;
}
void set_field(std::vector<std::string>& lines, const std::string& name, double v)
{
    std::string& line = bin_line(lines);
    line = replaced(line, " " + name + " " + field(line, name) + " ", " " + name + " " + hex(v) + " ");
}
// A bound leaf "B lambda bound" as a convex one with that bound (mu 0, the
// point of tangency the domain's corner, outside the box).
std::string as_convex(const std::string& leaf, double bound)
{
    std::istringstream in(leaf);
    std::string kind, lambda;
    in >> kind >> lambda;
    return "C " + lambda + " 0x0p+0 0x0p+0 0x0p+0 0x0p+0 0x0p+0 " + hex(bound);
}
double U_of(std::vector<std::string>& lines) { return std::strtod(field(bin_line(lines), "U").c_str(), nullptr); }

// Bin 1's first split moved to `fraction` of its side (the root box's,
// from 0: 1 is its end exactly).
void move_first_split(std::vector<std::string>& l, double fraction)
{
    for (const node_tp& n : nodes_of(l))
        if (n.bin == 1 && n.kind == 'S') {
            const int j = l[n.line][2] - '0';
            l[n.line] = l[n.line].substr(0, 3) + " " + hex(n.lo[j] + fraction * (n.hi[j] - n.lo[j]));
            return;
        }
}

TEST(check_proof, damaged_proofs_are_refused_naming_the_bin)
{
    const damage_tp cases[] = {
        {"a leaf removed", [](auto& l) { l.erase(l.begin() + static_cast<long>(first_leaf(l, 'B'))); },
         "bin 1: the bin ends before its tree does"},
        {"a strip of the region dropped",
         [](auto& l) {
             for (const node_tp& n : nodes_of(l))
                 if (n.bin == 1 && n.kind == 'B' && n.hi[0] + n.hi[1] > half_pi - 0.02 && area_in_region(n) > 0)
                     l[n.line] = "D";
         },
         "bin 1: not verified: the leaf at line"},
        {"the symmetry cut widened",
         [](auto& l) {
             for (const node_tp& n : nodes_of(l))
                 if (n.bin == 1 && n.kind != 'S' && n.kind != 'D' && n.lo[0] > n.hi[1] - 0.2
                     && area_in_region(n) > 0)
                     l[n.line] = "D";
         },
         "it is not wholly outside the region the symmetries leave"},
        {"a box moved",
         // bin 1's first split, at 0.05 of its side instead of the middle
         // (at 0.3 the second half's bounds still hold, the cancelled form
         // of s* being tight enough: a proof as true as the first)
         [](auto& l) { move_first_split(l, 0.05); },
         "bin 1: not verified"},
        {"a bound raised above the truth",
         [](auto& l) {
             // the leaf of the bin's least s, claiming more than that s
             const std::size_t i = witness_leaf(l);
             l[i] = l[i].substr(0, l[i].rfind(' ')) + " " + hex(U_of(l) + 1e-6);
         },
         "bin 1: not verified: the leaf at line"},
        {"U lowered below the least s",
         [](auto& l) {
             set_field(l, "U", U_of(l) - 1e-6);
         },
         "bin 1: not verified: its claim: U is below s at the witness point"},
        {"certified below U - EPS",
         [](auto& l) {
             set_field(l, "s_lower", U_of(l) - std::strtod(field(bin_line(l), "EPS").c_str(), nullptr) - 1e-6);
         },
         "bin 1: not verified: its claim: certified, but s_lower is below U - EPS"},
        {"a bound leaf passed off as a convex one",
         [](auto& l) {
             const std::size_t i = witness_leaf(l);
             l[i] = as_convex(l[i], std::strtod(l[i].substr(l[i].rfind(' ') + 1).c_str(), nullptr));
         },
         "bin 1: not verified: the leaf at line"},
        {"a surface leaf far from the surface",
         [](auto& l) { l[witness_leaf(l)] = "Z"; },
         "does not follow across the surface (a surface leaf)"},
        {"s_lower above a leaf's bound", [](auto& l) { set_field(l, "s_lower", U_of(l)); },
         "bin 1: not verified: its claim: s_lower"},
        {"a split at its box's end", [](auto& l) { move_first_split(l, 1); }, "is not inside it"},
        {"an unknown reduction", [](auto& l) { l[2] = replaced(l[2], "ab-swap", "ab-swop"); },
         "unknown reduction 'ab-swop'"},
        {"a truncated file", [](auto& l) { l.resize(l.size() / 2); }, "bin 1: the file is truncated"},
        {"the end line gone", [](auto& l) { l.pop_back(); }, "the file is truncated"},
    };
    // Bin 1 alone, so that each case checks one bin.
    std::vector<std::string> bin_1;
    bool in_bin_1 = false;
    for (const std::string& line : fixture().lines) {
        in_bin_1 = in_bin_1 || line.rfind("bin 1 ", 0) == 0;
        if (line.rfind("bin ", 0) != 0 && line.rfind("end", 0) != 0 ? bin_1.size() < 4 || in_bin_1 : in_bin_1)
            bin_1.push_back(line);
        in_bin_1 = in_bin_1 && line != "end 1";
    }
    bin_1.push_back("end-of-proof 1");
    ASSERT_EQ(check(write("bin-1.txt", bin_1)).status, 0);
    for (const damage_tp& c : cases) {
        std::vector<std::string> lines = bin_1;
        c.damage(lines);
        ASSERT_NE(lines, bin_1) << c.what << ": the damage did nothing";
        const run_program::result_tp r = check(write("damaged.txt", lines));
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << c.what << ":\n" << r.out << r.err;
    }
}

TEST(check_proof, a_table_that_claims_more_is_refused)
{
    std::istringstream in(run_program::read_file(fixture().table));
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("1\t", 0) == 0) {  // bin 1's s_lower raised
            std::vector<std::string> fields;
            std::istringstream f(line);
            for (std::string w; f >> w;)
                fields.push_back(w);
            fields[3] = "-0.09";
            line.clear();
            for (const std::string& w : fields)
                line += (line.empty() ? "" : "\t") + w;
        }
        rows.push_back(line);
    }
    const run_program::result_tp r = check(fixture().proof, write("table.txt", rows));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("table row 1: s_lower -0.09 is not the one proven"), std::string::npos) << r.out;
}

TEST(check_proof, refusals)
{
    EXPECT_EQ(run_program::run(checker).status, 2);
    const run_program::result_tp missing = check(fixture().folder + "/none.txt");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
    const run_program::result_tp r = run_program::run(vpscan + " --steps 5 --proof x");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "vpscan: --proof needs --certify");
}

}  // namespace
