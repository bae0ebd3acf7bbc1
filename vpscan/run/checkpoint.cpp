/*
 * Turns the state of a scan into lines of text, writes them as one file, and reads them back with
 * checks. Writing goes from checkpoint_text through an atomic file; reading bounds the file's
 * size, tests the checksum over the body, then takes header, settings, slices, records and
 * certificates in the order they were written, so writer and parser must change together. Refusals
 * are thrown as checkpoint_error_tp with the reason as the message. check_same_run compares what
 * was read with the present run, which a caller needs before it resumes.
 */
#include "vpscan/run/checkpoint.h"

#include "vpscan/io/atomic-file.h"
#include "vpscan/min-s-vps.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace run {

namespace {

constexpr const char* first_line = "vpscan checkpoint 2";
// The format before the table's settings were kept; still read.
constexpr const char* first_line_1 = "vpscan checkpoint 1";

// Reads errno, so it must be called straight after the failed system call, before another call can
// overwrite the value.
std::string system_reason() { return std::strerror(errno); }

// Reads the next line into `line`; a missing one is a truncated file.
void next_line(std::istream& in, std::string& line, const char* what)
{
    if (!std::getline(in, line))
        throw checkpoint_error_tp(std::string("it is truncated (no ") + what + " line)");
}

// "name value": the value; anything else is damage.
std::string field(std::istream& in, const std::string& name)
{
    std::string line;
    next_line(in, line, name.c_str());
    // The space is part of the prefix, so a longer name that merely starts with this one does not
    // match. The value itself may be empty here; whole refuses that for the counts.
    if (line.rfind(name + ' ', 0) != 0)
        throw checkpoint_error_tp("it is damaged (expected the " + name + " line)");
    return line.substr(name.size() + 1);
}

// Digits only, so a sign, a space or a fraction is refused, and a result is never negative. The
// limit of 12 characters keeps the value far below the range of 64 bits, so stoll cannot throw.
std::int64_t whole(const std::string& text, const std::string& name)
{
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
        throw checkpoint_error_tp("it is damaged (" + name + " is not a whole number)");
    return std::stoll(text);
}

// A decimal number as the options take it, within [low, high].
bool is_decimal(const std::string& text, double low, double high)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The character set shuts out what strtod would also accept: hexadecimal, inf, nan and leading
    // spaces. The end test then refuses a text that is only partly a number: of "1e-3-2" strtod
    // reads 1e-3 and stops before "-2".
    return !text.empty() && text.find_first_not_of("0123456789.eE+-") == std::string::npos
           && end == text.c_str() + text.size() && value >= low && value <= high;
}

// The output's name on one line: a line feed as \n, a backslash as \\.
std::string escaped(const std::string& name)
{
    std::string text;
    // The backslash has to be escaped too, or a name holding a backslash followed by n would come
    // back as a line feed.
    for (const char c : name)
        text += c == '\n' ? std::string("\\n") : c == '\\' ? std::string("\\\\") : std::string(1, c);
    return text;
}

// The inverse of escaped. A lone backslash at the end or before another character is refused, as
// escaped writes neither; so is an empty name, because settings_text leaves the output line out
// when there is none.
std::string unescaped(const std::string& text)
{
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            name += text[i];
            continue;
        }
        if (i + 1 == text.size() || (text[i + 1] != 'n' && text[i + 1] != '\\'))
            throw checkpoint_error_tp("it is damaged (the output line)");
        // The increment steps onto the escaped character, and the loop's own increment then passes
        // it, so the second backslash of a pair is not taken as the start of a new escape.
        name += text[++i] == 'n' ? '\n' : '\\';
    }
    if (name.empty())
        throw checkpoint_error_tp("it is damaged (the output line)");
    return name;
}

// Writes the lines in the order in which parse_settings looks for them. The digits line is there
// in each case, the others only where set, and the absence of a line is what tells the parser that
// the setting is off.
std::string settings_text(const table_settings_tp& s)
{
    std::string text = "digits " + std::to_string(s.digits) + '\n';
    if (s.refine)
        text += "refine\n";
    if (!s.certify.empty()) {
        text += "certify " + s.certify + " boxes " + std::to_string(s.certify_boxes);
        if (!s.certify_seconds.empty())
            text += " seconds " + s.certify_seconds;
        text += '\n';
    }
    if (!s.output.empty())
        text += "output " + escaped(s.output) + '\n';
    return text;
}

// "certify EPS boxes N [seconds S]", each value as the options take it.
void parse_certify(const std::string& line, table_settings_tp& s)
{
    std::istringstream words(line.substr(8));
    std::string epsilon, boxes_word, boxes, seconds_word, seconds, rest;
    // Words that are missing leave their strings empty. A line without "seconds S" therefore
    // passes with seconds empty, "seconds" without its number fails in is_decimal, and a seventh
    // word lands in rest and is refused.
    words >> epsilon >> boxes_word >> boxes >> seconds_word >> seconds >> rest;
    const bool seconds_given = !seconds_word.empty();
    if (!is_decimal(epsilon, min_certify_epsilon, max_certify_epsilon) || boxes_word != "boxes"
        || (seconds_given && (seconds_word != "seconds" || !is_decimal(seconds, min_certify_seconds, max_certify_seconds)))
        || !rest.empty())
        throw checkpoint_error_tp("it is damaged (the certify line)");
    s.certify_boxes = whole(boxes, "the certify line's boxes");
    if (s.certify_boxes < min_certify_boxes || s.certify_boxes > max_certify_boxes)
        throw checkpoint_error_tp("it is damaged (the certify line's boxes are out of range)");
    // The epsilon and the seconds are kept as the text they were given as, so they are written
    // again unchanged; settings_differences converts the epsilon when it compares.
    s.certify = epsilon;
    s.certify_seconds = seconds;
}

// The settings' lines, the first of them in `line`; the line after them
// (the slices') left in `line`.
void parse_settings(std::istream& in, table_settings_tp& s, std::string& line)
{
    if (line.rfind("digits ", 0) != 0)
        throw checkpoint_error_tp("it is damaged (expected the digits line)");
    const std::int64_t digits = whole(line.substr(7), "digits");
    if (digits < min_digits || digits > max_digits)
        throw checkpoint_error_tp("it is damaged (digits " + std::to_string(digits) + " is out of range)");
    s.digits = static_cast<int>(digits);
    next_line(in, line, "slices");
    // From here on each optional line that is found is replaced by its successor. A line out of
    // the writer's order is therefore left standing in `line`: with output before refine, "refine"
    // reaches parse_checkpoint, which expects the slices there and refuses it.
    if (line == "refine") {
        s.refine = true;
        next_line(in, line, "slices");
    }
    if (line.rfind("certify ", 0) == 0) {
        if (!s.refine)
            throw checkpoint_error_tp("it is damaged (a certified run that is not refined)");
        parse_certify(line, s);
        next_line(in, line, "slices");
    }
    if (line.rfind("output ", 0) == 0) {
        s.output = unescaped(line.substr(7));
        next_line(in, line, "slices");
    }
}

// Each setting of the table that this run states otherwise than the
// checkpoint's run did, told to `differs`.
template <typename differs_tp>
void settings_differences(const checkpoint_tp& c, const table_settings_tp& s, const differs_tp& differs)
{
    // 0 stands for a run that certifies nothing. Epsilons are compared as numbers, not as texts,
    // so 1e-3 and 0.001 count as the same setting.
    const double asked = s.certify.empty() ? 0 : std::strtod(s.certify.c_str(), nullptr);
    const table_settings_tp& kept = c.settings;
    // A file of the earlier format carries no settings, so there is nothing to compare and the
    // defaults in `kept` must not be reported as differences.
    if (c.has_settings) {
        if (kept.digits != s.digits)
            differs(std::to_string(kept.digits) + " digits, not " + std::to_string(s.digits));
        // One-sided on purpose of resuming: a run may add refinement, certification or an output
        // name to a checkpoint that had none, but giving up or changing one that was kept is a
        // difference.
        if (kept.refine && !s.refine)
            differs("a refined table, not an unrefined one");
        if (!kept.certify.empty() && s.certify.empty())
            differs("certified to " + kept.certify + ", not uncertified");
        else if (!kept.certify.empty() && std::strtod(kept.certify.c_str(), nullptr) != asked)
            differs("certified to " + kept.certify + ", not to " + s.certify);
        if (!kept.output.empty() && kept.output != s.output)
            differs("the table to " + kept.output + ", not to " + s.output);
    }
    // Saved proofs hold for their EPS alone: a run of another, or of none,
    // would drop them.
    if (!c.certificates.empty() && c.certified_epsilon != asked && (!c.has_settings || kept.certify.empty()))
        differs("proofs to " + shortest_decimal(c.certified_epsilon) + " saved, "
                + (s.certify.empty() ? std::string("and this run certifies nothing") : "not to " + s.certify));
}

}  // namespace

// Tries 1 to 17 significant digits and stops at the first text that reads back as the same double:
// 0.1 stops at one digit, while 1.0 / 3 needs sixteen. Seventeen are enough for every finite
// double, so the last try needs no test.
std::string shortest_decimal(double value)
{
    char text[40];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return text;
}

// The 64-bit FNV-1a hash: each byte is xored in before the multiplication, which wraps modulo 2^64
// as unsigned arithmetic does. Changing the order or a constant would make the checksums of
// existing files fail.
std::uint64_t fnv1a_64(const std::string& bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    // Taken as unsigned char so that a byte above 127, as in a UTF-8 output name, is not
    // sign-extended into the upper bits of the hash.
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// The order of the lines is the format, as the parser has no other way to tell them apart than by
// position and prefix. The checksum line comes last because it covers the text before it.
std::string checkpoint_text(const checkpoint_tp& c)
{
    std::string text;
    text += std::string(first_line) + '\n';
    text += "version " + c.version + '\n';
    text += "steps " + std::to_string(c.n_steps) + '\n';
    text += "bins " + std::to_string(c.n_bins) + '\n';
    text += std::string("arithmetic ") + model::arithmetic_name(c.arithmetic) + '\n';
    // Left out for the full range, which parse_header allows by treating the line as optional.
    // Seventeen digits bring back the same double, which check_same_run relies on when it compares
    // with !=.
    if (c.vp_max != 1) {
        char vp_max[40];
        std::snprintf(vp_max, sizeof vp_max, "vp-max %.17g\n", c.vp_max);
        text += vp_max;
    }
    text += settings_text(c.settings);
    text += "slices ";
    for (std::uint8_t done : c.slices)
        text += done ? '1' : '0';
    text += '\n';
    text += "records " + std::to_string(c.records.size()) + '\n';
    for (const store::kept_record_tp& r : c.records)
        text += std::to_string(r.bin) + ' ' + std::to_string(r.i_a_0) + ' ' + std::to_string(r.i_b_0)
                + ' ' + std::to_string(r.i_beta_0) + ' ' + std::to_string(r.i_beta_1) + ' '
                + std::to_string(r.i_gamma_0) + ' ' + std::to_string(r.i_gamma_1) + '\n';
    // The heading is written even with no certificates yet, with a count of 0, so that the epsilon
    // is kept; without an epsilon the whole section is absent.
    if (c.certified_epsilon > 0) {
        char line[96];
        std::snprintf(line, sizeof line, "certified %.17g %zu\n", c.certified_epsilon, c.certificates.size());
        text += line;
        for (const checkpoint_certificate_tp& certificate : c.certificates) {
            // %a writes s_lower in hexadecimal, which strtod reads back bit for bit, so saving and
            // resuming does not shift a bound by rounding.
            std::snprintf(line, sizeof line, "%d %s %a %lld\n", certificate.bin, certificate.outcome.c_str(),
                          certificate.s_lower, static_cast<long long>(certificate.boxes));
            text += line;
        }
    }
    char checksum[40];
    std::snprintf(checksum, sizeof checksum, "checksum %016llx\n",
                  static_cast<unsigned long long>(fnv1a_64(text)));
    return text + checksum;
}

// The lines before the slices: version, steps, bins, arithmetic, the
// optional vp-max and the table's settings, into c; the line after them
// into slices_line.
void parse_header(std::istream& in, checkpoint_tp& c, std::string& slices_line)
{
    std::string line;
    next_line(in, line, "first");
    if (line != first_line && line != first_line_1)
        throw checkpoint_error_tp("it is not a vpscan checkpoint");
    // The first line alone decides whether parse_settings runs further down; a file of the earlier
    // format goes from its arithmetic or vp-max line straight to the slices.
    c.has_settings = line == first_line;
    c.version = field(in, "version");
    // Each count within what a run can have, checked before it is narrowed.
    const std::int64_t n_steps = whole(field(in, "steps"), "steps");
    const std::int64_t n_bins = whole(field(in, "bins"), "bins");
    if (n_steps < min_n_steps || n_steps > max_n_steps)
        throw checkpoint_error_tp("it is damaged (steps " + std::to_string(n_steps) + " is out of range)");
    if (n_bins < min_n_bins || n_bins > max_n_bins)
        throw checkpoint_error_tp("it is damaged (bins " + std::to_string(n_bins) + " is out of range)");
    c.n_steps = static_cast<std::int32_t>(n_steps);
    c.n_bins = static_cast<std::int32_t>(n_bins);
    const std::string arithmetic = field(in, "arithmetic");
    // "specified" is the compatible arithmetic's earlier name.
    const std::optional<model::arithmetic_tp> named = model::arithmetic_named(arithmetic);
    if (!named)
        throw checkpoint_error_tp("it is damaged (unknown arithmetic '" + arithmetic + "')");
    c.arithmetic = *named;
    next_line(in, slices_line, "slices");
    // The line read for the slices may turn out to be the optional vp-max line; then the next one
    // takes its place. The range test is negated as a whole so that a NaN, which strtod accepts,
    // fails it.
    if (slices_line.rfind("vp-max ", 0) == 0) {
        const std::string text = slices_line.substr(7);
        char* end = nullptr;
        c.vp_max = std::strtod(text.c_str(), &end);
        if (text.empty() || end != text.c_str() + text.size() || !(c.vp_max >= 0.01 && c.vp_max <= 1))
            throw checkpoint_error_tp("it is damaged (vp-max is not a number from 0.01 to 1)");
        next_line(in, slices_line, "slices");
    }
    if (c.has_settings)
        parse_settings(in, c.settings, slices_line);
}

namespace {

// "certified EPS COUNT" and COUNT lines "bin outcome s_lower boxes", each
// bin of the run at most once.
void parse_certificates(std::istream& in, const std::string& heading, checkpoint_tp& c)
{
    std::istringstream words(heading.substr(10));
    std::string epsilon_text, count_text, rest;
    words >> epsilon_text >> count_text;
    char* end = nullptr;
    c.certified_epsilon = std::strtod(epsilon_text.c_str(), &end);
    // The word after the count is read within the condition, so a third word on the line is
    // refused here. A missing count leaves count_text empty, and whole refuses that below.
    if (epsilon_text.empty() || end != epsilon_text.c_str() + epsilon_text.size() || (words >> rest)
        || !(c.certified_epsilon >= min_certify_epsilon && c.certified_epsilon <= max_certify_epsilon))
        throw checkpoint_error_tp("it is damaged (the certified line)");
    const std::int64_t count = whole(count_text, "the certified count");
    // As each bin may appear once, a larger count cannot be right; it is refused before the loop
    // starts.
    if (count > c.n_bins)
        throw checkpoint_error_tp("it is damaged (more certificates than bins)");
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(c.n_bins), 0);
    std::string line;
    for (std::int64_t i = 0; i < count; ++i) {
        next_line(in, line, "certificate");
        std::istringstream fields(line);
        std::string bin, outcome, s_lower, boxes;
        fields >> bin >> outcome >> s_lower >> boxes;
        checkpoint_certificate_tp certificate{};
        const std::int64_t k = whole(bin, "a certificate's bin");
        certificate.s_lower = std::strtod(s_lower.c_str(), &end);
        const bool known = std::find(std::begin(checkpoint_outcomes), std::end(checkpoint_outcomes), outcome)
                           != std::end(checkpoint_outcomes);
        // The order matters: k is held below n_bins before it indexes seen, and whole has already
        // ruled out a negative one. isfinite refuses the inf and nan that strtod takes as complete
        // numbers.
        if (k >= c.n_bins || seen[static_cast<std::size_t>(k)] || !known || s_lower.empty()
            || end != s_lower.c_str() + s_lower.size() || !std::isfinite(certificate.s_lower) || (fields >> rest))
            throw checkpoint_error_tp("it is damaged (certificate " + std::to_string(i + 1) + ")");
        seen[static_cast<std::size_t>(k)] = 1;
        certificate.bin = static_cast<std::int32_t>(k);
        certificate.outcome = outcome;
        certificate.boxes = whole(boxes, "a certificate's boxes");
        c.certificates.push_back(certificate);
    }
    if (std::getline(in, line))
        throw checkpoint_error_tp("it is damaged (more lines than its certificates)");
}

}  // namespace

// Checks from the outside in: the first line's name, the shape of the end, the checksum, and only
// then the fields. That way a foreign file, a cut one and an altered one each get their own
// message.
checkpoint_tp parse_checkpoint(const std::string& text)
{
    // The checksum first: any flipped or missing byte before it shows there.
    const std::size_t checksum_at = text.rfind("checksum ");
    if (text.rfind(first_line, 0) != 0 && text.rfind(first_line_1, 0) != 0)
        throw checkpoint_error_tp(text.empty() ? "it is empty" : "it is not a vpscan checkpoint");
    // The last "checksum " must begin a line, which tells it from the same word inside another
    // line. text.back() is defined here, since an empty text has already been refused by the test
    // above.
    if (checksum_at == std::string::npos || text.back() != '\n'
        || (checksum_at > 0 && text[checksum_at - 1] != '\n'))
        throw checkpoint_error_tp("it is truncated (no checksum line at its end)");
    const std::string body = text.substr(0, checksum_at);
    char expected[20];
    std::snprintf(expected, sizeof expected, "%016llx",
                  static_cast<unsigned long long>(fnv1a_64(body)));
    // Skips the 9 characters of "checksum " and compares all that remains, so the digits must
    // match in lower case and nothing may follow the line feed.
    if (text.substr(checksum_at + 9) != std::string(expected) + '\n')
        throw checkpoint_error_tp("it is damaged (its checksum does not match its contents)");

    std::istringstream in(body);
    checkpoint_tp c;
    std::string slices_line, line;
    parse_header(in, c, slices_line);
    if (slices_line.rfind("slices ", 0) != 0)
        throw checkpoint_error_tp("it is damaged (expected the slices line)");
    const std::string slices = slices_line.substr(7);
    // One character per slice, so the length must equal the steps; slices[i] then tells whether
    // first index i is done.
    if (slices.size() != static_cast<std::size_t>(c.n_steps)
        || slices.find_first_not_of("01") != std::string::npos)
        throw checkpoint_error_tp("it is damaged (the slices do not match the steps)");
    for (char done : slices)
        c.slices.push_back(done == '1');
    const std::int64_t n_records = whole(field(in, "records"), "records");
    if (n_records > c.n_bins)
        throw checkpoint_error_tp("it is damaged (more records than bins)");
    for (std::int64_t i = 0; i < n_records; ++i) {
        next_line(in, line, "record");
        std::istringstream fields(line);
        store::kept_record_tp r{};
        std::string rest;
        // The extraction fails on a missing word, on one that does not start as a number and on a
        // value too large for its field; reading one word more catches an eighth column.
        if (!(fields >> r.bin >> r.i_a_0 >> r.i_b_0 >> r.i_beta_0 >> r.i_beta_1 >> r.i_gamma_0
              >> r.i_gamma_1)
            || (fields >> rest))
            throw checkpoint_error_tp("it is damaged (record " + std::to_string(i + 1)
                                      + " is not seven whole numbers)");
        c.records.push_back(r);
    }
    // After the records comes either the end of the body or the certificates' heading, so a body
    // without certificates ends here.
    if (std::getline(in, line)) {
        if (line.rfind("certified ", 0) != 0)
            throw checkpoint_error_tp("it is damaged (more lines than its records)");
        parse_certificates(in, line, c);
    }
    return c;
}

// Builds the whole text before the file is opened, and returns only once the commit has succeeded.
// A failed open and a failed commit both fall through to the one throw, with the reason left in
// `error`.
void write_checkpoint(const std::string& path, const checkpoint_tp& checkpoint)
{
    const std::string text = checkpoint_text(checkpoint);
    std::string error;
    const std::unique_ptr<io::atomic_file_tp> file = io::atomic_file_tp::open(path, error);
    if (file) {
        // A failed write shows in the commit, with its reason.
        file->buffer()->sputn(text.data(), static_cast<std::streamsize>(text.size()));
        if (file->commit(error))
            return;
    }
    throw checkpoint_error_tp("cannot write the checkpoint " + path + ": " + error);
}

namespace {

// The file's status; throws checkpoint_error_tp unless it is a regular file.
struct stat regular_file(const std::string& path)
{
    // stat follows symbolic links, so a link to a regular file is accepted and its target's size
    // is the one reported.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        throw checkpoint_error_tp(system_reason());
    if (!S_ISREG(status.st_mode))
        throw checkpoint_error_tp("it is not a regular file");
    return status;
}

}  // namespace

checkpoint_tp read_checkpoint(const std::string& path)
{
    // A checkpoint is a regular file no larger than the largest one a run can
    // write (its slices, one record and one certificate a bin): a folder, a device that never
    // ends (/dev/zero) or a file beyond that is refused before reading.
    const struct stat status = regular_file(path);
    // Allows one byte per slice and 80 + 64 bytes per bin for its record and certificate lines.
    // The product is formed in uintmax_t so that it is not computed in the bins' narrower type.
    constexpr auto largest = static_cast<std::uintmax_t>(4096 + max_n_steps
                                                         + std::uintmax_t{max_n_bins} * (80 + 64));
    if (static_cast<std::uintmax_t>(status.st_size) > largest)
        throw checkpoint_error_tp("it is larger than any checkpoint");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw checkpoint_error_tp(system_reason());
    std::string text;
    // Files whose size the system does not know (/proc) are read in pieces,
    // as far as the same bound.
    char piece[65536];
    // The last piece is usually short: read then fails, but gcount still tells how many bytes
    // arrived, and without that second test the end of the file would be lost. The following read
    // delivers 0 bytes and ends the loop.
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        text.append(piece, static_cast<std::size_t>(in.gcount()));
        if (text.size() > largest)
            throw checkpoint_error_tp("it is larger than any checkpoint");
    }
    // The loop ends in the same way at the end of the file and on a read error; only bad() tells
    // the two apart.
    if (in.bad())
        throw checkpoint_error_tp(system_reason());
    return parse_checkpoint(text);
}

// Reads just the header lines, so a caller can learn a run's settings without its records. The
// checksum is not tested and slices, records and certificates stay empty, so resuming has to go
// through read_checkpoint.
checkpoint_tp read_checkpoint_settings(const std::string& path)
{
    regular_file(path);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw checkpoint_error_tp(system_reason());
    checkpoint_tp c;
    std::string slices_line;
    parse_header(in, c, slices_line);
    return c;
}

// Returns silently when the runs agree and otherwise throws one message naming all the
// differences, such as "100 steps, not 200; 50 bins, not 60". A null `settings` leaves the table's
// settings and the saved proofs out of the comparison.
void check_same_run(const checkpoint_tp& c, const std::string& version, std::int32_t n_steps,
                    std::int32_t n_bins, model::arithmetic_tp arithmetic, double vp_max,
                    const table_settings_tp* settings)
{
    // Every field that differs, in one line.
    std::string why;
    const auto differs = [&why](const std::string& field) {
        why += (why.empty() ? "" : "; ") + field;
    };
    if (c.version != version)
        differs("vpscan " + c.version + ", not " + version);
    if (c.n_steps != n_steps)
        differs(std::to_string(c.n_steps) + " steps, not " + std::to_string(n_steps));
    if (c.n_bins != n_bins)
        differs(std::to_string(c.n_bins) + " bins, not " + std::to_string(n_bins));
    if (c.arithmetic != arithmetic)
        differs(std::string(model::arithmetic_name(c.arithmetic)) + " arithmetic, not "
                + model::arithmetic_name(arithmetic));
    if (c.vp_max != vp_max)
        differs("bins over vp up to " + shortest_decimal(c.vp_max) + ", not " + shortest_decimal(vp_max));
    if (settings)
        settings_differences(c, *settings, differs);
    if (!why.empty())
        throw checkpoint_error_tp("it is of another run (" + why + ")");
}

}  // namespace run
