#include "vpscan/run/checkpointer.h"

#include "vpscan/run/checkpoint.h"
#include "vpscan/run/interruption.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

checkpointer_tp::checkpointer_tp(const scan_options_tp& options, std::string version)
    : path_mb{options.checkpoint_path}, version_mb{std::move(version)},
      resume_command_mb{resume_command(options)}, settings_mb{table_settings_of(options)},
      every_mb{std::chrono::seconds(options.checkpoint_seconds)}, last_mb{clock_tp::now()}
{
}

table_settings_tp table_settings_of(const scan_options_tp& options)
{
    table_settings_tp s;
    s.digits = options.digits;
    s.refine = options.refine;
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
    if (!word.empty()
        && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./-+=:,@%")
               == std::string::npos)
        return word;
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::string resume_command(const scan_options_tp& options)
{
    const std::string path = shell_word(options.checkpoint_path);
    std::string command = "vpscan --resume " + path + " --checkpoint " + path;
    if (options.every_given)
        command += " --checkpoint-every " + std::to_string(options.checkpoint_seconds);
    if (options.threads_given)
        command += " --threads " + std::to_string(options.n_threads);
    return command;
}

void checkpointer_tp::write(const done_slices_tp& done)
{
    last_mb = clock_tp::now();
    checkpoint_tp c;
    c.version = version_mb;
    c.n_steps = done.n_steps();
    c.n_bins = done.n_bins();
    c.arithmetic = done.arithmetic();
    c.vp_max = done.vp_max();
    c.slices = done.slices();
    c.records = done.records();
    c.settings = settings_mb;
    write_checkpoint(path_mb, c);
}

bool checkpointer_tp::write_periodic(const done_slices_tp& done)
{
    try {
        write(done);
        return true;
    } catch (const checkpoint_error_tp& e) {
        std::cerr << (isatty(STDERR_FILENO) == 1 ? "\n" : "") << "vpscan: " << e.what()
                  << " (the scan goes on)\n";
        return false;
    }
}

void checkpointer_tp::write_interrupted(const done_slices_tp& done, const char* signal_name)
{
    try {
        write(done);
        std::cerr << "vpscan: interrupted by " << signal_name << ": no table written; "
                  << done.count() << " of " << done.n_steps() << " slices saved in " << path_mb
                  << " (" << resume_command_mb << " goes on)\n";
    } catch (const checkpoint_error_tp& e) {
        std::cerr << "vpscan: interrupted by " << signal_name << ": no table written, and "
                  << e.what() << '\n';
    }
}

void checkpointer_tp::write_finished(const done_slices_tp& done)
{
    try {
        write(done);
    } catch (const checkpoint_error_tp& e) {
        std::cerr << "vpscan: " << e.what() << " (the table is complete)\n";
    }
}

namespace {

// The checkpoint's settings of the table, where the command line gives none.
void take_settings(scan_options_tp& options, const table_settings_tp& s)
{
    if (!options.digits_given)
        options.digits = s.digits;
    options.refine = options.refine || s.refine;
    if (options.certify_epsilon <= 0 && !s.certify.empty()) {
        options.certify_text = s.certify;
        options.certify_epsilon = std::strtod(s.certify.c_str(), nullptr);
        if (!options.certify_boxes_given)
            options.certify_boxes = s.certify_boxes;
        if (!options.certify_seconds && !s.certify_seconds.empty()) {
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
    if (options.resume_path == options.checkpoint_path && ::stat(options.resume_path.c_str(), &status) != 0
        && errno == ENOENT) {
        if (speak)
            std::cerr << "vpscan: no checkpoint " << options.resume_path << " yet: starting afresh\n";
        options.resume_path.clear();
        return;
    }
    try {
        // The settings only: prepare() reads and checks the whole file, once.
        const checkpoint_tp c = read_checkpoint_settings(options.resume_path);
        if (!options.n_steps_given)
            options.n_steps = c.n_steps;
        if (!options.n_bins_given)
            options.n_bins = c.n_bins;
        if (!options.chosen_arithmetic)
            options.chosen_arithmetic = c.arithmetic;
        if (options.vp_max_text.empty() && c.vp_max != 1) {
            // The shortest digits that read back as the value: what the
            // user most likely wrote, so that the comment line is the
            // uninterrupted run's.
            options.vp_max = c.vp_max;
            options.vp_max_text = shortest_decimal(c.vp_max);
        }
        if (c.has_settings) {
            take_settings(options, c.settings);
            const table_settings_tp& s = c.settings;
            if (speak && !s.certify.empty() && options.certify_text == s.certify
                && (options.certify_boxes != s.certify_boxes || options.certify_seconds_text != s.certify_seconds))
                std::cerr << "vpscan: the checkpoint's proofs had a budget of " << s.certify_boxes << " boxes a bin"
                          << (s.certify_seconds.empty() ? "" : " and " + s.certify_seconds + " s") << ", this run "
                          << options.certify_boxes << (options.certify_seconds ? " and " + options.certify_seconds_text + " s" : "")
                          << ": the bins it cut short are proven again\n";
        }
    } catch (const checkpoint_error_tp&) {
        // prepare() reads it again and says why it cannot.
    }
    if (options.certify_epsilon <= 0 && (options.certify_boxes_given || options.certify_seconds))
        throw option_error_tp(std::string(options.certify_boxes_given ? "--certify-boxes" : "--certify-seconds")
                              + " needs --certify (the checkpoint's run certifies nothing)");
}

bool same_run_to_resume(const scan_options_tp& options, bool speak, const std::string& version)
{
    if (options.resume_path.empty())
        return true;
    checkpoint_tp c;
    try {
        c = read_checkpoint_settings(options.resume_path);
    } catch (const checkpoint_error_tp&) {
        return true;  // prepare() reads it again and says why it cannot
    }
    try {
        const table_settings_tp settings = table_settings_of(options);
        check_same_run(c, version, options.n_steps, options.n_bins, options.arithmetic(), options.vp_max,
                       &settings);
    } catch (const checkpoint_error_tp& e) {
        if (speak)
            std::cerr << "vpscan: cannot resume from " << options.resume_path << ": " << e.what() << '\n';
        return false;
    }
    return true;
}

namespace {

// The checkpoint to go on from, checked against this run, into `done`.
// Throws checkpoint_error_tp.
void resume(done_slices_tp& done, const scan_options_tp& options, const std::string& version)
{
    const checkpoint_tp c = read_checkpoint(options.resume_path);
    const table_settings_tp settings = table_settings_of(options);
    check_same_run(c, version, options.n_steps, options.n_bins, options.arithmetic(), options.vp_max, &settings);
    if (!done.add(c.slices, c.records))
        throw checkpoint_error_tp("it is damaged (a record does not lie on this grid or in its bin)");
}

}  // namespace

bool prepare(done_slices_tp& done, const scan_options_tp& options, checkpointer_tp& checkpointer,
             bool writes)
{
    if (!options.resume_path.empty()) {
        try {
            resume(done, options, checkpointer.version());
        } catch (const checkpoint_error_tp& e) {
            std::cerr << "vpscan: cannot resume from " << options.resume_path << ": " << e.what()
                      << '\n';
            return false;
        }
    }
    if (writes && checkpointer.enabled()) {
        try {
            checkpointer.write(done);
        } catch (const checkpoint_error_tp& e) {
            std::cerr << "vpscan: " << e.what() << '\n';
            return false;
        }
    }
    return true;
}

void report_interruption(const done_slices_tp& done, checkpointer_tp& checkpointer)
{
    if (checkpointer.enabled())
        checkpointer.write_interrupted(done, interrupting_signal_name());
    else
        std::cerr << "vpscan: interrupted by " << interrupting_signal_name() << ": no table written\n";
}
