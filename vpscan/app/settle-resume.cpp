/*
 * Fills a resumed run's open options from its checkpoint, then tests whether the two describe the
 * same run. settle_resume comes first and changes the options in place; same_run_to_resume reads
 * the checkpoint's settings again and compares them with the options so completed. Neither reports
 * a checkpoint that cannot be read: both let the run go on to prepare().
 */
#include "vpscan/app/settle-resume.h"

#include "vpscan/app/run-settings-of.h"
#include "vpscan/run/checkpoint.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>

namespace app {

namespace {

// The checkpoint's settings of the table, where the command line gives none.
void take_settings(scan_options_tp& options, const run::table_settings_tp& s)
{
    // The flag, not the value, tells a given setting from a default: --digits equal to the default
    // still wins over the checkpoint's.
    if (!options.digits_given)
        options.digits = s.digits;
    // A resumed run can add the refinement but not drop it.
    options.refine = options.refine || s.refine;
    // An epsilon of 0 means that --certify was not given. The checkpoint's budget is taken only
    // along with its epsilon: a run with its own --certify keeps its own budget or the default
    // one.
    if (options.certify_epsilon <= 0 && !s.certify.empty()) {
        options.certify_text = s.certify;
        options.certify_epsilon = std::strtod(s.certify.c_str(), nullptr);
        if (!options.certify_boxes_given)
            options.certify_boxes = s.certify_boxes;
        if (!options.certify_seconds && !s.certify_seconds.empty()) {
            // The text is kept beside the number because settle_resume compares the two time
            // limits as text.
            options.certify_seconds_text = s.certify_seconds;
            options.certify_seconds = std::strtod(s.certify_seconds.c_str(), nullptr);
        }
    }
    if (options.output_path.empty())
        options.output_path = s.output;
}

}  // namespace

void settle_resume(scan_options_tp& options, bool speak)
{
    if (options.resume_path.empty())
        return;
    struct stat status {};
    // Both conditions matter: a missing file named by --resume alone is an error, and a stat
    // failure other than ENOENT, such as a denied folder, keeps the path so that the later read
    // reports it.
    if (options.resume_path == options.checkpoint_path && ::stat(options.resume_path.c_str(), &status) != 0
        && errno == ENOENT) {
        if (speak)
            std::cerr << "vpscan: no checkpoint " << options.resume_path << " yet: starting afresh\n";
        // With the path empty, same_run_to_resume accepts the run at once.
        options.resume_path.clear();
        return;
    }
    try {
        // The settings only: prepare() reads and checks the whole file, once.
        const run::checkpoint_tp c = run::read_checkpoint_settings(options.resume_path);
        if (!options.n_steps_given)
            options.n_steps = c.n_steps;
        if (!options.n_bins_given)
            options.n_bins = c.n_bins;
        if (!options.chosen_arithmetic)
            options.chosen_arithmetic = c.arithmetic;
        // 1 is the default, so for a checkpoint with 1 the text stays empty, as in a run without
        // --vp-max.
        if (options.vp_max_text.empty() && c.vp_max != 1) {
            // The shortest digits that read back as the value: what the
            // user most likely wrote, so that the comment line is the
            // uninterrupted run's.
            options.vp_max = c.vp_max;
            options.vp_max_text = run::shortest_decimal(c.vp_max);
        }
        if (c.has_settings) {
            take_settings(options, c.settings);
            const run::table_settings_tp& s = c.settings;
            // Compared after take_settings, so a budget taken from the checkpoint is equal and
            // nothing is said; one that differs, say 1000 boxes against 5000, is told.
            if (speak && !s.certify.empty() && options.certify_text == s.certify
                && (options.certify_boxes != s.certify_boxes || options.certify_seconds_text != s.certify_seconds))
                std::cerr << "vpscan: the checkpoint's proofs had a budget of " << s.certify_boxes << " boxes a bin"
                          << (s.certify_seconds.empty() ? "" : " and " + s.certify_seconds + " s") << ", this run "
                          << options.certify_boxes << (options.certify_seconds ? " and " + options.certify_seconds_text + " s" : "")
                          << ": the bins it cut short are proven again\n";
        }
    } catch (const run::checkpoint_error_tp&) {
        // prepare() reads it again and says why it cannot.
    }
    // Tested only here because the checkpoint may have supplied the epsilon that the budget
    // belongs to.
    if (options.certify_epsilon <= 0 && (options.certify_boxes_given || options.certify_seconds))
        throw option_error_tp(std::string(options.certify_boxes_given ? "--certify-boxes" : "--certify-seconds")
                              + " needs --certify (the checkpoint's run certifies nothing)");
}

bool same_run_to_resume(const scan_options_tp& options, bool speak, const std::string& version)
{
    if (options.resume_path.empty())
        return true;
    run::checkpoint_tp c;
    try {
        c = run::read_checkpoint_settings(options.resume_path);
    } catch (const run::checkpoint_error_tp&) {
        return true;  // prepare() reads it again and says why it cannot
    }
    // An unreadable file and a different run both throw checkpoint_error_tp; the separate try
    // blocks keep them apart, so that only the second is refused here.
    try {
        const run::table_settings_tp settings = table_settings_of(options);
        run::check_same_run(c, version, options.n_steps, options.n_bins, options.arithmetic(), options.vp_max,
                       &settings);
    } catch (const run::checkpoint_error_tp& e) {
        if (speak)
            std::cerr << "vpscan: cannot resume from " << options.resume_path << ": " << e.what() << '\n';
        return false;
    }
    return true;
}

}  // namespace app
