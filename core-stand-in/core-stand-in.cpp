/*
 * Implements a 2 by 2 complex operator, a store of text parameters, a random draw of a measurement
 * outcome, and a tracker that estimates g from the outcomes. The tracker owns one guess object:
 * measure() passes an outcome to it and estimate() reads back the number it holds. The windowed
 * guess takes its window length N from the parameters when it is built, so N must be set before
 * then. Bad sizes and bad parameters are reported by exceptions.
 */
#include "h2.h"
#include "measurement.h"
#include "params.h"
#include "uniform-tracking.h"
#include "uniform-tracking_guess.h"
#include "uniform-tracking_nser-guess.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

// operator_tp, apart from the read accessor.

operator_tp::init_vector_size_error_tp::init_vector_size_error_tp()
    : std::runtime_error("An operator_tp needs exactly four elements.")
{
}

operator_tp::operator_tp(const operator_tp& other) = default;

operator_tp::operator_tp(const complex_double_vect& elements)
{
    // Checked before the copy, since A_mb has a fixed size and a longer vector would be written
    // past its end.
    if (elements.size() != A_mb.size())
        throw init_vector_size_error_tp();
    std::copy(elements.begin(), elements.end(), A_mb.begin());
}

operator_tp::operator_tp(complex_double A_00, complex_double A_01, complex_double A_10,
                         complex_double A_11)
    : A_mb{A_00, A_01, A_10, A_11}
{
}

const operator_tp operator_tp::zero(0, 0, 0, 0);
const operator_tp operator_tp::one(1, 0, 0, 1);

complex_double& operator_tp::operator()(int i, int j)
{
    assert(i >= 0 && i <= 1 && j >= 0 && j <= 1);
    // Row-major, as in the four-element constructor: (1, 0) is element 2, A_10.
    return A_mb[static_cast<std::size_t>(2 * i + j)];
}

// params_tp.

params_tp::missing_error_tp::missing_error_tp(const std::string& section, const std::string& key)
    : std::runtime_error("Section \"" + section + "\" has no parameter \"" + key + "\".")
{
}

params_tp::not_integer_error_tp::not_integer_error_tp(const std::string& section,
                                                      const std::string& key)
    : std::runtime_error("Parameter \"" + key + "\" of section \"" + section
                         + "\" needs to be a whole number.")
{
}

void params_tp::set(const std::string& section, const std::string& key, const std::string& value)
{
    sections_mb[section][key] = value;
}

// Looks up with find(), so a failed read adds no entry; the reference is to the stored string,
// which a later set() of the same key changes.
const std::string& params_tp::text(const std::string& section, const std::string& key) const
{
    const auto s = sections_mb.find(section);
    if (s == sections_mb.end())
        throw missing_error_tp(section, key);
    const auto k = s->second.find(key);
    if (k == s->second.end())
        throw missing_error_tp(section, key);
    return k->second;
}

long long params_tp::integer(const std::string& section, const std::string& key) const
{
    const std::string& value = text(section, key);
    // strtoll would skip leading blanks and read an empty text as 0, so the text must start with a
    // digit or with a sign and a digit: "+5" passes, " 5" and "-" do not.
    const bool digits_follow =
        !value.empty() && (std::isdigit(static_cast<unsigned char>(value[0]))
                           || ((value[0] == '-' || value[0] == '+') && value.size() > 1
                               && std::isdigit(static_cast<unsigned char>(value[1]))));
    if (!digits_follow)
        throw not_integer_error_tp(section, key);
    char* end = nullptr;
    // strtoll leaves errno alone on success, so an old ERANGE would look like an overflow here.
    errno = 0;
    const long long v = std::strtoll(value.c_str(), &end, 10);
    // Refuses trailing text as well: for "12x" end stops at the x.
    if (errno == ERANGE || *end != '\0')
        throw not_integer_error_tp(section, key);
    return v;
}

// The measurement.

double outcome_0_probability(const operator_tp& M0, double g)
{
    // Only the diagonal of M0 counts, weighted 1 - g and g: with |M0(0, 0)|^2 = 0.9, |M0(1, 1)|^2
    // = 0.2 and g = 0.5 it gives 0.55.
    return (1 - g) * std::norm(M0(0, 0)) + g * std::norm(M0(1, 1));
}

int draw_outcome(const operator_tp& M0, double g, std::mt19937_64& generator)
{
    // The draw lies in [0, 1), so with the strict comparison probability 0 never gives outcome 0
    // and probability 1 always does.
    return std::uniform_real_distribution<double>(0, 1)(generator) < outcome_0_probability(M0, g)
               ? 0
               : 1;
}

// uniform_tracking_tp.

uniform_tracking_tp::uniform_tracking_tp(std::unique_ptr<guess_tp> guess)
    : guess_mb{std::move(guess)}
{
}

uniform_tracking_tp::~uniform_tracking_tp() = default;

void uniform_tracking_tp::measure(int outcome) { guess_mb->new_outcome(outcome); }

double uniform_tracking_tp::estimate() const { return guess_mb->guess(); }

// guess_tp.

void uniform_tracking_tp::guess_tp::reset() { guess_mb = 0; }

double uniform_tracking_tp::guess_tp::guess() { return guess_mb; }

void uniform_tracking_tp::guess_tp::stream_misc(std::ostream& o) const
{
    o << "section = " << sec_name() << "\n";
    o << "guess = " << guess_mb << "\n";
}

uniform_tracking_tp::guess_tp::~guess_tp() = default;

// nser_guess_tp.

uniform_tracking_tp::nser_guess_tp::N_smaller_than_one_error_tp::N_smaller_than_one_error_tp(
    const std::string& sec_name)
    : std::runtime_error("Parameter \"N\" of section \"" + sec_name
                         + "\" needs to be at least one.")
{
}

namespace {
unsigned int series_length(params_tp& params, const std::string& sec_name)
{
    const long long N = params.integer(sec_name, "N");
    if (N < 1)
        throw uniform_tracking_tp::nser_guess_tp::N_smaller_than_one_error_tp(sec_name);
    // The cast below would wrap: 4294967296 would become a window of 0 with a 32-bit unsigned int.
    if (N > UINT_MAX)
        throw params_tp::not_integer_error_tp(sec_name, "N");
    return static_cast<unsigned int>(N);
}
}  // namespace

uniform_tracking_tp::nser_guess_tp::nser_guess_tp(params_tp& params, const std::string& sec_name)
    : N_mb{series_length(params, sec_name)}
{
}

uniform_tracking_tp::nser_guess_tp::~nser_guess_tp() = default;

// Keeps the last N outcomes, oldest first: with N = 3, the outcomes 1, 0, 1, 1 leave 0, 1, 1.
// Trimming comes before update_guess(), which thus runs with at most N stored.
void uniform_tracking_tp::nser_guess_tp::new_outcome(int outcome)
{
    outcomes_mb.push_back(outcome);
    if (outcomes_mb.size() > N_mb)
        outcomes_mb.erase(outcomes_mb.begin());
    update_guess();
    guess_mb = g_mb;
}
