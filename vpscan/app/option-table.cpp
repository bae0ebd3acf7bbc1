/*
 * Holds vpscan's options as one table, with the helpers that check and convert their values. An
 * entry joins the option's name, its range, its help text and the function that stores its value,
 * so the parser and the usage text both work from the same data. A valued option's reader receives
 * the entry itself and takes the range from it, then writes into the option_reading_tp it is
 * given. The helpers throw option_error_tp with the option's name in front, and a reader stores a
 * value only once it has passed.
 */
#include "vpscan/app/option-table.h"

#include "vpscan/min-s-vps.h"
#include "vpscan/model/arithmetic.h"
#include "vpscan/run/run-settings.h"
#include "vpscan/run/table-settings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace app {

// Compares whole names as the table spells them, dashes included.
bool option_reading_tp::has(std::string_view name) const
{
    return std::find(given.begin(), given.end(), name) != given.end();
}

namespace {

// A decimal whole number of digits alone (no sign, no blanks) within [low, high].
std::int64_t whole_number(std::string_view option, const std::string& text, std::int64_t low,
                          std::int64_t high)
{
    // Works digit by digit so that a number of any length gets a proper range message. Once past
    // high, the value is pinned at high + 1: with high 100, "1234" goes 1, 12, 123 and is set to
    // 101, then 1014 and again 101. This needs (high + 1) * 10 + 9 to fit in 64 bits, which a new
    // range must respect.
    std::int64_t value = 0;
    bool beyond = false;
    for (char c : text) {
        if (c < '0' || c > '9')
            throw option_error_tp(std::string(option) + ": '" + text + "' is not a whole number");
        value = value * 10 + (c - '0');
        beyond = beyond || value > high;
        value = beyond ? high + 1 : value;  // keeps the value from overflowing
    }
    // The loop accepts an empty text with the value 0, which would pass wherever 0 is in range, as
    // for --threads.
    if (text.empty())
        throw option_error_tp(std::string(option) + ": an empty value is not a whole number");
    // A pinned value is not what the user wrote, so the message then shows the text instead.
    if (value < low || value > high)
        throw option_error_tp(std::string(option) + ": " + (beyond ? text : std::to_string(value))
                              + " is out of range (" + std::to_string(low) + " to "
                              + std::to_string(high) + ")");
    return value;
}

// A decimal number (digits, an optional point and fraction, an optional
// exponent) within [low, high].
double decimal_number(std::string_view option, const std::string& text, double low, double high)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod alone takes too much: leading blanks, hexadecimal, "inf" and "nan". The test of the
    // characters shuts these out, and the test of end refuses a number followed by leftovers, such
    // as "1.5e", where reading stops after 1.5.
    const double value = std::strtod(begin, &end);
    const bool plain = !text.empty() && text.find_first_not_of("0123456789.eE+-") == std::string::npos;
    // "1e999" has only permitted characters but overflows to infinity, hence the test for a finite
    // value.
    if (!plain || end != begin + text.size() || !std::isfinite(value))
        throw option_error_tp(std::string(option) + ": '" + text + "' is not a decimal number");
    // Both bounds are allowed values. The message shows the number as typed, and the bounds as a
    // stream prints them.
    if (!(value >= low && value <= high)) {
        std::ostringstream range;
        range << std::string(option) << ": " << text << " is out of range (" << low << " to " << high << ")";
        throw option_error_tp(range.str());
    }
    return value;
}

// A file's name: anything but empty.
std::string file_name(std::string_view option, const std::string& text)
{
    if (text.empty())
        throw option_error_tp(std::string(option) + ": an empty file name");
    return text;
}

// The option's whole number within its range.
std::int64_t whole(const option_tp& option, const std::string& value)
{
    // The option must have a range: it is dereferenced unchecked, so an entry with std::nullopt
    // can't use this reader. The bounds are kept as doubles, which hold whole numbers exactly up
    // to 2^53.
    return whole_number(option.name, value, static_cast<std::int64_t>(option.range->low),
                        static_cast<std::int64_t>(option.range->high));
}

// Needs an option with a range, as whole does.
double decimal(const option_tp& option, const std::string& value)
{
    return decimal_number(option.name, value, option.range->low, option.range->high);
}

// The range as the usage writes it: each bound as the output streams do.
template <typename number_tp>
option_range_tp range_of(number_tp low, number_tp high)
{
    // A stream prints six significant digits by default, so a bound with more would look rounded
    // in the usage, while the check uses the full double.
    std::ostringstream text;
    text << low << " to " << high;
    return {static_cast<double>(low), static_cast<double>(high), text.str()};
}

using kind_tp = option_tp::kind_tp;
using reading_tp = option_reading_tp;

// Builds the entries in the order in which the usage prints them. The fields are name, value's
// name, kind, range, help and reader; a flag's reader is null because the parser only records that
// it was given, and the two entries that end the reading have none for the same reason: the parser
// acts on their names itself.
std::vector<option_tp> make_option_table()
{
    // Each range is made once and used twice, for the check and in the help text, so the two can't
    // drift apart.
    const option_range_tp steps = range_of(min_n_steps, max_n_steps), bins = range_of(min_n_bins, max_n_bins),
                          vp_max = range_of(min_vp_max, max_vp_max),
                          digits = range_of(run::min_digits, run::max_digits),
                          certify = range_of(run::min_certify_epsilon, run::max_certify_epsilon),
                          boxes = range_of(run::min_certify_boxes, run::max_certify_boxes),
                          seconds = range_of(run::min_certify_seconds, run::max_certify_seconds),
                          threads = range_of(0, run::max_threads),
                          every = range_of(1, run::max_checkpoint_seconds);
    return {
        {"--steps", "N", kind_tp::valued, steps,
         "values per index, " + steps.text + " (default " + std::to_string(default_n_steps) + ")\n",
         [](reading_tp& r, const option_tp& o, const std::string& v) {
             // The number has passed the range check before it is narrowed, here and in the other
             // readers that cast.
             r.options.n_steps = static_cast<std::int32_t>(whole(o, v));
         }},
        {"--bins", "B", kind_tp::valued, bins,
         "bins of vp, " + bins.text + " (default " + std::to_string(default_n_bins) + ")\n",
         [](reading_tp& r, const option_tp& o, const std::string& v) {
             r.options.n_bins = static_cast<std::int32_t>(whole(o, v));
         }},
        {"--vp-max", "V", kind_tp::valued, vp_max,
         "the bins spread over vp from 0 to V, " + vp_max.text + " (default 1;\n"
         "vp never exceeds 1/12, so --vp-max 0.0834 wastes no bins)\n",
         [](reading_tp& r, const option_tp& o, const std::string& v) {
             // The number is for computing and the text for the run's description, which repeats
             // what the user typed.
             r.options.vp_max = decimal(o, v);
             r.options.vp_max_text = v;
         }},
        {"--arithmetic", "A", kind_tp::valued, std::nullopt,
         "compatible: the rounding that reproduces the fixed table and\n"
         "stored tables bit for bit ('specified', its earlier name,\n"
         "is taken too);\n"
         "accurate: every P_m, s and vp within 2^-52 of its exact value.\n"
         "Default: compatible for 100 steps and 1000 bins, else accurate\n",
         [](reading_tp& r, const option_tp&, const std::string& v) {
             // There is no range here: the word is looked up by name, and an unknown one, the
             // empty word included, ends in the error below.
             const std::optional<model::arithmetic_tp> arithmetic = model::arithmetic_named(v);
             if (!arithmetic)
                 throw option_error_tp("--arithmetic: '" + v + "' is neither 'compatible' nor 'accurate'");
             r.options.chosen_arithmetic = *arithmetic;
             // Kept for the parser's messages, so that a user who wrote 'specified' is shown that
             // word and not 'compatible'.
             r.arithmetic_word = v;
         }},
        {"--digits", "D", kind_tp::valued, digits,
         "significant digits of the table's numbers, " + digits.text + "\n(default "
             + std::to_string(run::default_digits) + "; 17 writes every double so that it reads back exactly)\n",
         [](reading_tp& r, const option_tp& o, const std::string& v) {
             r.options.digits = static_cast<int>(whole(o, v));
         }},
        {"--refine", "", kind_tp::flag, std::nullopt,
         "after the scan, lower every bin's least s over the continuous\n"
         "families by local minimisation from the grid's rows, vp kept\n"
         "in the bin; implies --arithmetic accurate\n",
         nullptr},
        {"--certify", "EPS", kind_tp::valued, certify,
         "after refining, prove for every bin a lower bound s_lower of\n"
         "the least s over the continuous families with s - s_lower\n"
         "<= EPS (interval arithmetic; a column after s), " + certify.text + "\n",
         [](reading_tp& r, const option_tp& o, const std::string& v) {
             // Elsewhere certify_epsilon > 0 stands for "--certify was given", so the range's
             // lower bound has to stay above 0.
             r.options.certify_epsilon = decimal(o, v);
             r.options.certify_text = v;
         }},
        {"--certify-boxes", "N", kind_tp::valued, boxes,
         "each bin's budget: boxes evaluated, " + boxes.text + "\n(default "
             + std::to_string(run::default_certify_boxes) + "); a bin out of boxes writes the bound it\n"
             "reached, the same on every machine\n",
         [](reading_tp& r, const option_tp& o, const std::string& v) { r.options.certify_boxes = whole(o, v); }},
        {"--certify-seconds", "S", kind_tp::valued, seconds,
         "a limit by the clock too, " + seconds.text + " s a bin (none by\n"
         "default); a bin out of time writes the bound it reached, which\n"
         "then depends on the machine (the comment line says so)\n",
         [](reading_tp& r, const option_tp& o, const std::string& v) {
             // Left without a value when the option is absent, and then the description names no
             // limit by the clock.
             r.options.certify_seconds = decimal(o, v);
             r.options.certify_seconds_text = v;
         }},
        {"--proof", "FILE", kind_tp::valued, std::nullopt,
         "with --certify: write every bin's proof to FILE (gzip when it\n"
         "ends in .gz), whole or not at all; vpscan-check-proof checks it\n",
         [](reading_tp& r, const option_tp& o, const std::string& v) {
             // Only an empty name is refused at this point; the file is not opened while the
             // options are read.
             r.options.proof_path = file_name(o.name, v);
         }},
        {"--evaluate", "", kind_tp::flag, std::nullopt,
         "read configurations on standard input (a vpscan table, or\n"
         "lines of a_0 a_1 b_0 b_1 beta_0 beta_1 gamma_0 gamma_1) and\n"
         "write each as a table line with the accurate s and vp; a\n"
         "table's entry, vp, s and s_lower are checked as numbers, not\n"
         "used; a configuration in none of the model's families\n"
         "(within 1e-5) is refused; lines of at most 1 MiB\n",
         nullptr},
        {"--any", "", kind_tp::flag, std::nullopt, "with --evaluate: any configuration in [0, 1]^8 as well\n",
         nullptr},
        {"--threads", "T", kind_tp::valued, threads,
         "threads, " + threads.text + " (default 1; 0: every processor the process may use);\n"
         "the table is the same for every T\n",
         [](reading_tp& r, const option_tp& o, const std::string& v) {
             // 0 is in range and is stored as 0, not turned into a number of processors here.
             r.options.n_threads = static_cast<int>(whole(o, v));
         }},
        {"--checkpoint", "FILE", kind_tp::valued, std::nullopt,
         "save the slices done and what they kept to FILE now and\n"
         "then, and when SIGINT or SIGTERM ends the run\n",
         [](reading_tp& r, const option_tp& o, const std::string& v) {
             // An empty path means no checkpoint to the rest of the program, which is why
             // file_name must refuse an empty value.
             r.options.checkpoint_path = file_name(o.name, v);
         }},
        {"--checkpoint-every", "SECONDS", kind_tp::valued, every,
         "between checkpoints, " + every.text + " (default " + std::to_string(run::default_checkpoint_seconds)
             + ")\n",
         [](reading_tp& r, const option_tp& o, const std::string& v) {
             // Also sets the time between saves of the certificates during the proofs, not just
             // the scan's.
             r.options.checkpoint_seconds = static_cast<int>(whole(o, v));
         }},
        {"--output", "FILE", kind_tp::valued, std::nullopt,
         "write the table to FILE, whole or not at all (a temporary\n"
         "file in its folder, renamed when complete)\n",
         [](reading_tp& r, const option_tp& o, const std::string& v) {
             r.options.output_path = file_name(o.name, v);
         }},
        {"--resume", "FILE", kind_tp::valued, std::nullopt,
         "go on from a checkpoint of the same run; the table is the\n"
         "one an uninterrupted run writes\n",
         [](reading_tp& r, const option_tp& o, const std::string& v) {
             // As with the checkpoint's path, an empty string is read as "not given" by
             // resumed_certificates.
             r.options.resume_path = file_name(o.name, v);
         }},
        {"--help", "", kind_tp::ends, std::nullopt, "this text\n", nullptr},
        {"--version", "", kind_tp::ends, std::nullopt, "the program's version\n", nullptr},
    };
}

}  // namespace

// The table is built at the first call and lives until the program ends, so references and
// pointers into it, such as those option_named returns, stay valid. The language makes this first
// call safe from several threads.
const std::vector<option_tp>& option_table()
{
    static const std::vector<option_tp> table = make_option_table();
    return table;
}

// Takes exact names only, no abbreviations: "--ref" finds nothing. The caller must test for null,
// and gets every kind of option, so it must look at the kind before using read.
const option_tp* option_named(std::string_view name)
{
    for (const option_tp& option : option_table())
        if (option.name == name)
            return &option;
    return nullptr;
}

}  // namespace app
