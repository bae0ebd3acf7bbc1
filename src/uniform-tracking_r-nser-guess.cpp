#include "uniform-tracking_r-nser-guess.h"

#include "misc.h"

#include <algorithm>
#include <string_view>

namespace {
// A constant, not a std::string object: a core that builds a strategy while
// the program's globals are still being initialised sees the name too.
constexpr std::string_view section_name = "r-n-series-guess";

// Real part squared plus imaginary part squared.
double squared_magnitude(complex_double c) { return c.real() * c.real() + c.imag() * c.imag(); }
}  // namespace

uniform_tracking_tp::r_nser_guess_tp::invalid_M_error_tp::invalid_M_error_tp()
    : std::runtime_error("The selected guess demands sqrt(|M_11|) != sqrt(|M_00|).")
{
}

uniform_tracking_tp::r_nser_guess_tp::r_nser_guess_tp(params_tp& params, const operator_tp& M0)
    : nser_guess_tp(params, std::string(section_name)), p_0_mb{squared_magnitude(M0(0, 0))},
      p_1_mb{squared_magnitude(M0(1, 1))}, delta_p_mb{p_1_mb - p_0_mb},
      p_bar_mb{(p_1_mb + p_0_mb) / 2}
{
    // |p_1 - p_0| <= 1e-10: the outcomes cannot tell g apart (the message's
    // sqrt(|M_11|) != sqrt(|M_00|) says the same of the operator's elements).
    if (approx_eq(delta_p_mb, 0, aprx_a, 1e-10))
        throw invalid_M_error_tp();
}

uniform_tracking_tp::r_nser_guess_tp::~r_nser_guess_tp() = default;

std::string uniform_tracking_tp::r_nser_guess_tp::sec_name() const
{
    return std::string(section_name);
}

void uniform_tracking_tp::r_nser_guess_tp::update_guess()
{
    const int N_0 = static_cast<int>(std::count(outcomes_mb.begin(), outcomes_mb.end(), 0));
    // Over N_mb, not over the outcomes stored so far.
    const double r = static_cast<double>(N_0) / static_cast<double>(N_mb);
    g_mb = (r - p_0_mb) / delta_p_mb;
}

void uniform_tracking_tp::r_nser_guess_tp::stream_misc(std::ostream& o) const
{
    guess_tp::stream_misc(o);
    o << "p_0 = " << p_0_mb << "\n";
    o << "p_1 = " << p_1_mb << "\n";
    o << "delta_p = " << delta_p_mb << "\n";
    o << "p_bar = " << p_bar_mb << "\n";
}
