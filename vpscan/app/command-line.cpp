#include "vpscan/app/command-line.h"

#include "vpscan/s-vp.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <utility>

namespace app {

namespace {

// A decimal whole number of digits alone (no sign, no blanks) within [low, high].
std::int64_t whole_number(std::string_view option, const std::string& text, std::int64_t low,
                          std::int64_t high)
{
    std::int64_t value = 0;
    bool beyond = false;
    for (char c : text) {
        if (c < '0' || c > '9')
            throw option_error_tp(std::string(option) + ": '" + text + "' is not a whole number");
        value = value * 10 + (c - '0');
        beyond = beyond || value > high;
        value = beyond ? high + 1 : value;  // keeps the value from overflowing
    }
    if (text.empty())
        throw option_error_tp(std::string(option) + ": an empty value is not a whole number");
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
    const double value = std::strtod(begin, &end);
    const bool plain = !text.empty() && text.find_first_not_of("0123456789.eE+-") == std::string::npos;
    if (!plain || end != begin + text.size() || !std::isfinite(value))
        throw option_error_tp(std::string(option) + ": '" + text + "' is not a decimal number");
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

model::arithmetic_tp arithmetic_of_option(const std::string& text)
{
    if (const std::optional<model::arithmetic_tp> arithmetic = model::arithmetic_named(text))
        return *arithmetic;
    throw option_error_tp("--arithmetic: '" + text + "' is neither 'compatible' nor 'accurate'");
}

}  // namespace

model::arithmetic_tp scan_options_tp::arithmetic() const
{
    if (chosen_arithmetic)
        return *chosen_arithmetic;
    if (refine || action == action_tp::evaluate)
        return model::arithmetic_tp::accurate;
    return n_steps == default_n_steps && n_bins == default_n_bins && vp_max == 1
               ? model::arithmetic_tp::compatible
               : model::arithmetic_tp::accurate;
}

bool scan_options_tp::is_default_run() const
{
    return n_steps == default_n_steps && n_bins == default_n_bins && vp_max == 1
           && arithmetic() == model::arithmetic_tp::compatible && digits == run::default_digits;
}

scan_options_tp parse_command_line(int argc, const char* const* argv)
{
    scan_options_tp options;
    bool seen_steps = false, seen_bins = false, seen_digits = false, seen_threads = false,
         seen_checkpoint = false, seen_resume = false, seen_every = false, seen_refine = false,
         seen_evaluate = false, seen_vp_max = false, seen_output = false, seen_certify = false,
         seen_certify_seconds = false, seen_certify_boxes = false,
         seen_proof = false, seen_any = false;
    std::string arithmetic_word;  // as given: "compatible" or "specified" name one arithmetic
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help" || word == "-h") {
            options.action = scan_options_tp::action_tp::help;
            return options;
        }
        if (word == "--version") {
            options.action = scan_options_tp::action_tp::version;
            return options;
        }
        if (word.rfind("--", 0) != 0)
            throw option_error_tp("unexpected argument '" + word + "'");
        if (word == "--refine" || word == "--evaluate" || word == "--any") {
            bool& flag = word == "--refine" ? seen_refine : word == "--evaluate" ? seen_evaluate : seen_any;
            if (flag)
                throw option_error_tp(word + " is given more than once");
            flag = true;
            continue;
        }
        for (const char* flag : {"--refine", "--evaluate", "--any", "--help", "--version"})
            if (word.rfind(std::string(flag) + "=", 0) == 0)
                throw option_error_tp(std::string(flag) + " takes no value");
        const std::size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        bool* seen = nullptr;  // for --arithmetic, chosen_arithmetic tells
        if (name == "--steps")
            seen = &seen_steps;
        else if (name == "--bins")
            seen = &seen_bins;
        else if (name == "--digits")
            seen = &seen_digits;
        else if (name == "--threads")
            seen = &seen_threads;
        else if (name == "--checkpoint")
            seen = &seen_checkpoint;
        else if (name == "--resume")
            seen = &seen_resume;
        else if (name == "--checkpoint-every")
            seen = &seen_every;
        else if (name == "--vp-max")
            seen = &seen_vp_max;
        else if (name == "--output")
            seen = &seen_output;
        else if (name == "--certify")
            seen = &seen_certify;
        else if (name == "--certify-seconds")
            seen = &seen_certify_seconds;
        else if (name == "--certify-boxes")
            seen = &seen_certify_boxes;
        else if (name == "--proof")
            seen = &seen_proof;
        else if (name != "--arithmetic")
            throw option_error_tp("unknown option '" + name + "'");
        std::string value;
        if (equals != std::string::npos)
            value = word.substr(equals + 1);
        else if (i + 1 < argc && std::string_view(argv[i + 1]).rfind("--", 0) == 0)
            // "--checkpoint --resume": an option where the value should be
            // (a file named so is given as --checkpoint=--resume).
            throw option_error_tp(name + " needs a value, not the option '" + argv[i + 1] + "'");
        else if (i + 1 < argc)
            value = argv[++i];
        else
            throw option_error_tp(name + " needs a value");
        const bool repeated = seen ? *seen : options.chosen_arithmetic.has_value();
        if (repeated)
            throw option_error_tp(name + " is given more than once");
        if (seen)
            *seen = true;
        if (name == "--steps")
            options.n_steps = static_cast<std::int32_t>(whole_number(name, value, min_n_steps, max_n_steps));
        else if (name == "--bins")
            options.n_bins = static_cast<std::int32_t>(whole_number(name, value, min_n_bins, max_n_bins));
        else if (name == "--digits")
            options.digits = static_cast<int>(whole_number(name, value, run::min_digits, run::max_digits));
        else if (name == "--threads")
            options.n_threads = static_cast<int>(whole_number(name, value, 0, run::max_threads));
        else if (name == "--checkpoint")
            options.checkpoint_path = file_name(name, value);
        else if (name == "--resume")
            options.resume_path = file_name(name, value);
        else if (name == "--output")
            options.output_path = file_name(name, value);
        else if (name == "--proof")
            options.proof_path = file_name(name, value);
        else if (name == "--certify") {
            options.certify_epsilon = decimal_number(name, value, run::min_certify_epsilon, run::max_certify_epsilon);
            options.certify_text = value;
        } else if (name == "--certify-seconds") {
            options.certify_seconds = decimal_number(name, value, run::min_certify_seconds, run::max_certify_seconds);
            options.certify_seconds_text = value;
        } else if (name == "--certify-boxes")
            options.certify_boxes = whole_number(name, value, run::min_certify_boxes, run::max_certify_boxes);
        else if (name == "--vp-max") {
            options.vp_max = decimal_number(name, value, min_vp_max, max_vp_max);
            options.vp_max_text = value;
        } else if (name == "--checkpoint-every")
            options.checkpoint_seconds =
                static_cast<int>(whole_number(name, value, 1, run::max_checkpoint_seconds));
        else {
            options.chosen_arithmetic = arithmetic_of_option(value);
            arithmetic_word = value;
        }
    }
    if (seen_every && options.checkpoint_path.empty())
        throw option_error_tp("--checkpoint-every needs --checkpoint");
    // A resumed certified run may change its budget alone (settled once its
    // checkpoint is read).
    if (seen_certify_seconds && !seen_certify && !seen_resume)
        throw option_error_tp("--certify-seconds needs --certify");
    if (seen_certify_boxes && !seen_certify && !seen_resume)
        throw option_error_tp("--certify-boxes needs --certify");
    options.certify_boxes_given = seen_certify_boxes;
    // A resumed certified run takes its EPS from the checkpoint.
    if (seen_proof && !seen_certify && !seen_resume)
        throw option_error_tp("--proof needs --certify");
    if (seen_any && !seen_evaluate)
        throw option_error_tp("--any needs --evaluate");
    options.any_configuration = seen_any;
    options.refine = seen_refine || seen_certify;
    options.n_steps_given = seen_steps;
    options.n_bins_given = seen_bins;
    options.digits_given = seen_digits;
    options.threads_given = seen_threads;
    options.every_given = seen_every;
    const bool compatible = options.chosen_arithmetic == model::arithmetic_tp::compatible;
    if (seen_refine && compatible)
        throw option_error_tp("--refine needs the accurate arithmetic, not --arithmetic " + arithmetic_word);
    if (seen_certify && compatible)
        throw option_error_tp("--certify needs the accurate arithmetic, not --arithmetic " + arithmetic_word);
    if (seen_evaluate) {
        if (seen_steps || seen_threads || seen_checkpoint || seen_resume || seen_refine || seen_output
            || seen_certify)
            throw option_error_tp("--evaluate takes only --any, --bins, --vp-max, --digits and --arithmetic accurate");
        if (compatible)
            throw option_error_tp("--evaluate uses the accurate arithmetic, not --arithmetic "
                                  + arithmetic_word);
        options.action = scan_options_tp::action_tp::evaluate;
    }
    return options;
}

std::string usage_text()
{
    std::ostringstream text;
    text << "usage: vpscan [--steps N] [--bins B] [--vp-max V] [--arithmetic compatible|accurate]\n"
            "              [--digits D] [--refine]\n"
            "              [--certify EPS [--certify-boxes N] [--certify-seconds S]\n"
            "                [--proof FILE]]\n"
            "              [--threads T]\n"
            "              [--checkpoint FILE [--checkpoint-every SECONDS]] [--resume FILE]\n"
            "              [--output FILE] [--help] [--version]\n"
            "       vpscan --evaluate [--any] [--bins B] [--vp-max V] [--digits D] < rows\n"
            "Keeps, for every bin of the figure vp, the configuration of the grid with the\n"
            "least s, and writes them as a table to standard output; progress goes to\n"
            "standard error. Without options: the fixed grid search of 100 steps and 1000\n"
            "bins.\n"
            "  --steps N       values per index, "
         << min_n_steps << " to " << max_n_steps << " (default " << default_n_steps
         << ")\n"
            "  --bins B        bins of vp, "
         << min_n_bins << " to " << max_n_bins << " (default " << default_n_bins
         << ")\n"
            "  --vp-max V      the bins spread over vp from 0 to V, 0.01 to 1 (default 1;\n"
            "                  vp never exceeds 1/12, so --vp-max 0.0834 wastes no bins)\n"
            "  --arithmetic A  compatible: the rounding that reproduces the fixed table and\n"
            "                  stored tables bit for bit ('specified', its earlier name,\n"
            "                  is taken too);\n"
            "                  accurate: every P_m, s and vp within 2^-52 of its exact value.\n"
            "                  Default: compatible for 100 steps and 1000 bins, else accurate\n"
            "  --digits D      significant digits of the table's numbers, "
         << run::min_digits << " to " << run::max_digits << "\n"
         << "                  (default " << run::default_digits
         << "; 17 writes every double so that it reads back exactly)\n"
            "  --refine        after the scan, lower every bin's least s over the continuous\n"
            "                  families by local minimisation from the grid's rows, vp kept\n"
            "                  in the bin; implies --arithmetic accurate\n"
            "  --certify EPS   after refining, prove for every bin a lower bound s_lower of\n"
            "                  the least s over the continuous families with s - s_lower\n"
            "                  <= EPS (interval arithmetic; a column after s), "
         << run::min_certify_epsilon << " to " << run::max_certify_epsilon << "\n"
         << "  --certify-boxes N  each bin's budget: boxes evaluated, "
         << run::min_certify_boxes << " to " << run::max_certify_boxes << "\n"
         << "                  (default " << run::default_certify_boxes
         << "); a bin out of boxes writes the bound it\n"
            "                  reached, the same on every machine\n"
            "  --certify-seconds S  a limit by the clock too, "
         << run::min_certify_seconds << " to " << run::max_certify_seconds
         << " s a bin (none by\n"
            "                  default); a bin out of time writes the bound it reached, which\n"
            "                  then depends on the machine (the comment line says so)\n"
            "  --proof FILE    with --certify: write every bin's proof to FILE (gzip when it\n"
            "                  ends in .gz), whole or not at all; vpscan-check-proof checks it\n"
            "  --evaluate      read configurations on standard input (a vpscan table, or\n"
            "                  lines of a_0 a_1 b_0 b_1 beta_0 beta_1 gamma_0 gamma_1) and\n"
            "                  write each as a table line with the accurate s and vp; a\n"
            "                  table's entry, vp, s and s_lower are checked as numbers, not\n"
            "                  used; a configuration in none of the model's families\n"
            "                  (within 1e-5) is refused; lines of at most 1 MiB\n"
            "  --any           with --evaluate: any configuration in [0, 1]^8 as well\n"
            "  --threads T     threads, 0 to "
         << run::max_threads
         << " (default 1; 0: every processor the process may use);\n"
            "                  the table is the same for every T\n"
            "  --checkpoint FILE  save the slices done and what they kept to FILE now and\n"
            "                  then, and when SIGINT or SIGTERM ends the run\n"
            "  --checkpoint-every SECONDS  between checkpoints, 1 to "
         << run::max_checkpoint_seconds << " (default " << run::default_checkpoint_seconds
         << ")\n"
            "  --output FILE   write the table to FILE, whole or not at all (a temporary\n"
            "                  file in its folder, renamed when complete)\n"
            "  --resume FILE   go on from a checkpoint of the same run; the table is the\n"
            "                  one an uninterrupted run writes\n"
            "  --help          this text\n"
            "  --version       the program's version\n";
    return text.str();
}

std::string run_description(const scan_options_tp& options, const char* version)
{
    std::ostringstream text;
    text << "vpscan " << version << ", " << options.n_steps << " steps, " << options.n_bins
         << (options.n_bins == 1 ? " bin, " : " bins, ") << model::arithmetic_name(options.arithmetic()) << " arithmetic";
    if (options.vp_max != 1)
        text << ", vp up to " << options.vp_max_text;
    if (options.refine)
        text << ", refined";
    if (options.certify_epsilon > 0) {
        text << ", certified to " << options.certify_text << " in at most " << options.certify_boxes
             << " boxes a bin";
        if (options.certify_seconds)
            text << " and " << options.certify_seconds_text << " s by the clock";
    }
    return text.str();
}

}  // namespace app
