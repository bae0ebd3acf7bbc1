/*
 * Translates the parsed options into the settings the runner takes. run_settings_of() puts them
 * together, calling the other functions for the thread count, the table's settings and the command
 * that resumes the run.
 */
#include "vpscan/app/run-settings-of.h"

#include "vpscan/run/sample-in-parallel.h"

#include <string>

namespace app {

int threads_of(const scan_options_tp& options)
{
    return options.n_threads == 0 ? run::usable_processors() : options.n_threads;
}

run::table_settings_tp table_settings_of(const scan_options_tp& options)
{
    run::table_settings_tp s;
    s.digits = options.digits;
    s.refine = options.refine;
    // Without a positive epsilon the three certify fields keep the defaults of table_settings_tp,
    // whatever the options hold for boxes and seconds.
    if (options.certify_epsilon > 0) {
        s.certify = options.certify_text;
        s.certify_boxes = options.certify_boxes;
        s.certify_seconds = options.certify_seconds_text;
    }
    s.output = options.output_path;
    return s;
}

namespace {

// The word as a shell reads it back: as it is when it holds only safe
// characters, else in single quotes.
std::string shell_word(const std::string& word)
{
    // An empty word needs quotes too, or the shell would drop the argument.
    if (!word.empty()
        && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./-+=:,@%")
               == std::string::npos)
        return word;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::string resume_command(const scan_options_tp& options)
{
    // The same file is read and then written on, so a resumed run can be stopped and resumed
    // again.
    const std::string path = shell_word(options.checkpoint_path);
    std::string command = "vpscan --resume " + path + " --checkpoint " + path;
    if (options.every_given)
        command += " --checkpoint-every " + std::to_string(options.checkpoint_seconds);
    // The number as given, not the one threads_of() works out: a given 0 stays 0 and is resolved
    // again where the run resumes.
    if (options.threads_given)
        command += " --threads " + std::to_string(options.n_threads);
    return command;
}

run::run_settings_tp run_settings_of(const scan_options_tp& options, const std::string& version,
                                run::progress_report_tp& progress)
{
    run::run_settings_tp settings;
    settings.n_steps = options.n_steps;
    settings.n_bins = options.n_bins;
    settings.arithmetic = options.arithmetic();
    settings.vp_max = options.vp_max;
    settings.n_threads = threads_of(options);
    settings.checkpoint_path = options.checkpoint_path;
    settings.checkpoint_every = std::chrono::seconds(options.checkpoint_seconds);
    settings.resume_path = options.resume_path;
    settings.table = table_settings_of(options);
    settings.resume_command = resume_command(options);
    settings.version = version;
    // Only the address is kept, so `progress` must outlive the use of these settings.
    settings.progress = &progress;
    return settings;
}

}  // namespace app
