/*
 * Reads the words of the command line into scan_options_tp and writes the texts derived from the
 * options. Reading has two stages: a loop that looks each word up in the option table and lets the
 * option's own reader store its value, then checks between options. Those checks wait for the
 * loop's end, so the order of the options on the line doesn't matter to them. Whatever the reading
 * refuses is thrown as option_error_tp. The usage text walks the same table, so an option added
 * there is both read and explained.
 */
#include "vpscan/app/command-line.h"

#include "vpscan/app/option-table.h"
#include "vpscan/s-vp.h"

#include <algorithm>
#include <sstream>
#include <string_view>
#include <utility>

namespace app {

scan_options_tp parse_command_line(int argc, const char* const* argv)
{
    option_reading_tp reading;
    scan_options_tp& options = reading.options;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Returning here skips the words that follow and the checks between options, but not
        // errors in earlier words: "--help --steps x" gives the help, "--steps x --help" is
        // refused.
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
        // The lookup wants the whole word, so "--refine=1" is not found here and falls through to
        // the loop below.
        if (const option_tp* flag = option_named(word); flag && flag->kind == option_tp::kind_tp::flag) {
            if (reading.has(flag->name))
                throw option_error_tp(word + " is given more than once");
            reading.given.push_back(flag->name);
            continue;
        }
        // Without this loop "--refine=1" would be refused as an unknown option, which would
        // mislead, since --refine exists.
        for (const option_tp& option : option_table())
            if (option.kind != option_tp::kind_tp::valued && word.rfind(std::string(option.name) + "=", 0) == 0)
                throw option_error_tp(std::string(option.name) + " takes no value");
        // The first equals sign splits the word, so "--output=a=b" names the file "a=b". Without
        // one, substr takes the whole word as the name.
        const std::size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const option_tp* const option = option_named(name);
        if (!option || option->kind != option_tp::kind_tp::valued)
            throw option_error_tp("unknown option '" + name + "'");
        // Only two dashes mark an option in the value's place: "--steps -5" hands "-5" to the
        // reader, which refuses it as no whole number. "--steps=" hands over an empty value, also
        // refused there.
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
        if (reading.has(option->name))
            throw option_error_tp(name + " is given more than once");
        // The table's name is recorded, without any "=value", so that "--steps=5" and "--steps 5"
        // count as the same option for the check above and for has().
        reading.given.push_back(option->name);
        option->read(reading, *option, value);
    }
    // From here on only combinations are judged; each value has already passed its own reader.
    const auto given = [&reading](std::string_view name) { return reading.has(name); };
    const std::string& arithmetic_word = reading.arithmetic_word;
    if (given("--checkpoint-every") && options.checkpoint_path.empty())
        throw option_error_tp("--checkpoint-every needs --checkpoint");
    // A resumed certified run may change its budget alone (settled once its
    // checkpoint is read).
    if (given("--certify-seconds") && !given("--certify") && !given("--resume"))
        throw option_error_tp("--certify-seconds needs --certify");
    if (given("--certify-boxes") && !given("--certify") && !given("--resume"))
        throw option_error_tp("--certify-boxes needs --certify");
    // The given marks keep apart a default and the same value written out by the user, which the
    // stored numbers alone can't show.
    options.certify_boxes_given = given("--certify-boxes");
    // A resumed certified run takes its EPS from the checkpoint.
    if (given("--proof") && !given("--certify") && !given("--resume"))
        throw option_error_tp("--proof needs --certify");
    if (given("--any") && !given("--evaluate"))
        throw option_error_tp("--any needs --evaluate");
    options.any_configuration = given("--any");
    // Certifying starts from refined rows, so --certify turns refinement on. The checks below
    // therefore ask given("--refine") and not options.refine, to name the option that was really
    // written.
    options.refine = given("--refine") || given("--certify");
    options.n_steps_given = given("--steps");
    options.n_bins_given = given("--bins");
    options.digits_given = given("--digits");
    options.threads_given = given("--threads");
    options.every_given = given("--checkpoint-every");
    const bool compatible = options.chosen_arithmetic == model::arithmetic_tp::compatible;
    if (given("--refine") && compatible)
        throw option_error_tp("--refine needs the accurate arithmetic, not --arithmetic " + arithmetic_word);
    if (given("--certify") && compatible)
        throw option_error_tp("--certify needs the accurate arithmetic, not --arithmetic " + arithmetic_word);
    // The list needn't name --checkpoint-every, --certify-boxes, --certify-seconds or --proof: the
    // checks above let them through only beside an option that is refused here.
    if (given("--evaluate")) {
        if (given("--steps") || given("--threads") || given("--checkpoint") || given("--resume")
            || given("--refine") || given("--output") || given("--certify"))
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
    std::string text = "usage: vpscan [--steps N] [--bins B] [--vp-max V] [--arithmetic compatible|accurate]\n"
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
                       "bins.\n";
    // Each option's name and value, its first line from the 19th column
    // (or two blanks after a longer name), the others indented as far.
    const std::string indent(18, ' ');
    for (const option_tp& option : option_table()) {
        std::string head = "  ";
        head += option.name;
        if (!option.value.empty()) {
            head += ' ';
            head += option.value;
        }
        // Pads the head to 16 characters, to which two blanks are added below. The max keeps
        // resize from cutting a longer head: "  --checkpoint-every SECONDS" has 28 characters and
        // stays whole, so its help begins in column 31.
        head.resize(std::max<std::size_t>(head.size(), indent.size() - 2), ' ');
        std::istringstream lines(option.help);
        std::string line;
        // Each help text ends in a line feed, after which getline finds nothing more, so no blank
        // line separates the options.
        for (bool first = true; std::getline(lines, line); first = false) {
            text += first ? head : indent;
            if (first)
                text += "  ";
            text += line;
            text += '\n';
        }
    }
    return text;
}

// Numbers the user typed as decimals appear as typed (vp_max_text, certify_text,
// certify_seconds_text), free of the stream's rounding.
std::string run_description(const scan_options_tp& options, const char* version)
{
    std::ostringstream text;
    text << "vpscan " << version << ", " << options.n_steps << " steps, " << options.n_bins
         << (options.n_bins == 1 ? " bin, " : " bins, ") << model::arithmetic_name(options.arithmetic()) << " arithmetic";
    // The value decides and not whether the option was given: "--vp-max 1" leaves the line as it
    // is by default.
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
