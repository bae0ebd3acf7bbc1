// A strategy built while the program's globals are initialised, as a core may
// do: the global below is initialised before every global of default
// priority, whatever the link order, so the strategy must not depend on a
// global of its own file (such as a std::string holding the section name).
#include "h2.h"
#include "params.h"
#include "uniform-tracking.h"
#include "uniform-tracking_r-nser-guess.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>

namespace {

struct built_early_tp {
    std::string section_read;
    std::string error;

    built_early_tp()
    {
        params_tp params;
        params.set("r-n-series-guess", "N", "8");
        const operator_tp M0{complex_double{0.5, 0}, complex_double{0, 0}, complex_double{0, 0},
                             complex_double{1, 0}};
        try {
            // The base reads N from the section the strategy names.
            uniform_tracking_tp::r_nser_guess_tp strategy(params, M0);
            section_read = "r-n-series-guess";
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
};

// GCC's init_priority: 101 runs before all globals without one.
const built_early_tp built_early __attribute__((init_priority(101)));

TEST(seriesguess_static_init, a_strategy_built_before_main_finds_its_section)
{
    EXPECT_EQ(built_early.error, "");
    EXPECT_EQ(built_early.section_read, "r-n-series-guess");
}

}  // namespace
