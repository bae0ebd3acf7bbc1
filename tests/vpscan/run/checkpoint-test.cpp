// Checkpoints: the text round trip, every way a file can be damaged or be
// of another run, the atomic write, and the done slices a checkpoint holds
// against the store an uninterrupted scan leaves.
#include "vpscan/run/checkpoint.h"
#include "vpscan/run/done-slices.h"
#include "vpscan/run/sample-in-parallel.h"
#include "tests/vpscan/store-equality.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using store::kept_record_fields;
using store::kept_record_tp;

// A real state: half the slices of a small grid scanned.
run::checkpoint_tp half_done_checkpoint(std::int32_t n_steps, std::int32_t n_bins)
{
    // Only these slices are scanned, so the returned checkpoint describes a run stopped partway:
    // for 12 steps it holds slices 0, 2, 4, 6, 8 and 10, with the odd ones still to do.
    run::done_slices_tp done(n_steps, n_bins, model::arithmetic_tp::accurate);
    run::parallel_run_tp run;
    for (std::int32_t i = 0; i < n_steps; i += 2)
        run.slices.push_back(i);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
    // stand in a function that returns one.
    EXPECT_TRUE(run::sample_in_parallel(done, run));
    run::checkpoint_tp c;
    // The tests of another run's checkpoint repeat this literal in their expected messages, so the
    // two have to change together.
    c.version = "1.2.0";
    c.n_steps = n_steps;
    c.n_bins = n_bins;
    c.arithmetic = model::arithmetic_tp::accurate;
    c.slices = done.slices();
    c.records = done.records();
    return c;
}

// The refusal's text, or an empty string when the text parses. Callers therefore compare with ""
// to mean accepted; an exception of another type is not caught here and fails the test.
std::string message_of(const std::string& text)
{
    try {
        run::parse_checkpoint(text);
    } catch (const run::checkpoint_error_tp& e) {
        return e.what();
    }
    return "";
}

TEST(checkpoint, text_round_trip)
{
    const run::checkpoint_tp c = half_done_checkpoint(20, 500);
    // Without records the comparison of records below would hold trivially.
    ASSERT_FALSE(c.records.empty());
    const run::checkpoint_tp back = run::parse_checkpoint(run::checkpoint_text(c));
    EXPECT_EQ(back.version, c.version);
    EXPECT_EQ(back.n_steps, c.n_steps);
    EXPECT_EQ(back.n_bins, c.n_bins);
    EXPECT_EQ(back.arithmetic, c.arithmetic);
    EXPECT_EQ(back.slices, c.slices);
    EXPECT_EQ(back.records, c.records);
}

// The certificates of a certified run travel exactly, s_lower to the bit.
TEST(checkpoint, certificates_round_trip)
{
    run::checkpoint_tp c = half_done_checkpoint(20, 500);
    c.certified_epsilon = 1e-6;
    // Values that a lossy format would spoil: full-length mantissas, a negative bound, zero, a
    // very small number and a count too large for 32 bits. Bin 499 is the last of 500, and bin 0
    // comes after it, so the order of the list has to survive too.
    c.certificates = {{3, "certified", 0x1.5c11643ff21e9p-5, 229735},
                      {7, "out-of-time", -0x1.0624dd2f1a9fcp-10, 12},
                      {499, "refuted", 0.0, 0},
                      {0, "not-within", 1e-300, 999999999999}};
    const run::checkpoint_tp back = run::parse_checkpoint(run::checkpoint_text(c));
    EXPECT_EQ(back.certified_epsilon, c.certified_epsilon);
    EXPECT_EQ(back.certificates, c.certificates);
    EXPECT_EQ(back.records, c.records);
}

// Certificate lines that are not what a run writes, each under a valid
// checksum, are refused.
TEST(checkpoint, crafted_certificates_are_refused)
{
    const run::checkpoint_tp c = half_done_checkpoint(12, 300);
    const std::string text = run::checkpoint_text(c);
    // Cutting at the last "checksum " leaves the checkpoint without its final line, so certificate
    // lines can be appended and the whole signed anew.
    const std::string body = text.substr(0, text.rfind("checksum "));
    // Signs a body as a checkpoint expects: the FNV-1a hash of everything before the checksum
    // line, as 16 hexadecimal digits padded with zeros. With a matching checksum, a refusal has to
    // come from the check of the lines themselves.
    const auto signed_text = [](const std::string& b) {
        char checksum[40];
        std::snprintf(checksum, sizeof checksum, "checksum %016llx\n",
                      static_cast<unsigned long long>(run::fnv1a_64(b)));
        return b + checksum;
    };
    // The header gives the epsilon and the number of certificate lines that follow. The first case
    // is well formed and must be accepted, which shows that the others fail for their own fault
    // and not for the way they are built. With 300 bins the last valid bin is 299, so bin 300 is
    // refused, and so is a count of 301.
    const struct {
        const char* lines;
        const char* message;
    } cases[] = {
        {"certified 1e-06 1\n3 certified 0x1p-5 10\n", ""},
        {"certified 1e-06 2\n3 certified 0x1p-5 10\n", "it is truncated (no certificate line)"},
        {"certified 0 1\n3 certified 0x1p-5 10\n", "it is damaged (the certified line)"},
        {"certified 2 1\n3 certified 0x1p-5 10\n", "it is damaged (the certified line)"},
        {"certified 1e-06 301\n", "it is damaged (more certificates than bins)"},
        {"certified 1e-06 1\n300 certified 0x1p-5 10\n", "it is damaged (certificate 1)"},
        {"certified 1e-06 2\n3 certified 0x1p-5 10\n3 certified 0x1p-5 10\n", "it is damaged (certificate 2)"},
        {"certified 1e-06 1\n3 proven 0x1p-5 10\n", "it is damaged (certificate 1)"},
        {"certified 1e-06 1\n3 certified nan 10\n", "it is damaged (certificate 1)"},
        {"certified 1e-06 1\n3 certified 0x1p-5 10 more\n", "it is damaged (certificate 1)"},
        {"certified 1e-06 1\n3 certified 0x1p-5 -1\n", "it is damaged (a certificate's boxes is not a whole number)"},
        {"certified 1e-06 0\n3 certified 0x1p-5 10\n", "it is damaged (more lines than its certificates)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(message_of(signed_text(body + c.lines)), c.message) << c.lines;
}

// Every byte flipped and every length cut short is refused, never read as
// another state.
TEST(checkpoint, every_flipped_byte_and_every_truncation_is_refused)
{
    const std::string text = run::checkpoint_text(half_done_checkpoint(12, 300));
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string flipped = text;
        // Flipping one bit always changes the byte, yet often leaves a plausible one: '0' (0x30)
        // becomes '4' (0x34), still a digit.
        flipped[i] = static_cast<char>(flipped[i] ^ 0x04);
        EXPECT_NE(message_of(flipped), "") << "byte " << i << " flipped";
    }
    // From the empty text up to the one that lacks only its last byte.
    for (std::size_t length = 0; length < text.size(); ++length)
        EXPECT_NE(message_of(text.substr(0, length)), "") << "cut to " << length << " bytes";
    // The untouched text is accepted; otherwise a parser that refused everything would pass the
    // loops above.
    EXPECT_EQ(message_of(text), "");
}

TEST(checkpoint, messages_say_what_is_wrong)
{
    const std::string text = run::checkpoint_text(half_done_checkpoint(12, 300));
    EXPECT_EQ(message_of(""), "it is empty");
    EXPECT_EQ(message_of("# entry vp s\n"), "it is not a vpscan checkpoint");
    EXPECT_EQ(message_of(text.substr(0, text.size() / 2)), "it is truncated (no checksum line at its end)");
    std::string damaged = text;
    // "records" has seven letters and a space after it, so offset 9 is the second character past
    // the space. The opening of the file stays intact, which leaves the checksum to report the
    // damage.
    damaged[damaged.find("records") + 9] ^= 1;
    EXPECT_EQ(message_of(damaged), "it is damaged (its checksum does not match its contents)");
}

TEST(checkpoint, another_run_is_refused)
{
    run::checkpoint_tp c = half_done_checkpoint(12, 300);
    // Each case differs from the checkpoint in one setting; the message names the checkpoint's
    // value first and the requested one second.
    const struct {
        const char* version;
        std::int32_t n_steps, n_bins;
        model::arithmetic_tp arithmetic;
        const char* message;
    } cases[] = {
        {"1.2.0", 13, 300, model::arithmetic_tp::accurate, "it is of another run (12 steps, not 13)"},
        {"1.2.0", 12, 301, model::arithmetic_tp::accurate, "it is of another run (300 bins, not 301)"},
        {"1.2.0", 12, 300, model::arithmetic_tp::compatible,
         "it is of another run (accurate arithmetic, not compatible)"},
        {"1.3.0", 12, 300, model::arithmetic_tp::accurate, "it is of another run (vpscan 1.2.0, not 1.3.0)"},
    };
    for (const auto& x : cases) {
        try {
            run::check_same_run(c, x.version, x.n_steps, x.n_bins, x.arithmetic);
            // Reached only when check_same_run did not throw, which is itself the failure.
            ADD_FAILURE() << x.message << ": accepted";
        } catch (const run::checkpoint_error_tp& e) {
            EXPECT_STREQ(e.what(), x.message);
        }
    }
    EXPECT_NO_THROW(run::check_same_run(c, "1.2.0", 12, 300, model::arithmetic_tp::accurate));
}

// A record whose indices leave the grid, or whose figures fall into another
// bin, cannot be rebuilt: a checkpoint that passed its checksum (written by
// hand, say) is still refused.
TEST(checkpoint, records_off_the_grid_are_refused)
{
    const run::checkpoint_tp c = half_done_checkpoint(12, 300);
    ASSERT_FALSE(c.records.empty());
    // Each round spoils one field of a fresh copy, so the other fields stay valid. The pointer
    // array needs an entry for every number below kept_record_fields, in step with that constant.
    for (int field = 0; field < kept_record_fields; ++field) {
        std::vector<kept_record_tp> records = c.records;
        std::int32_t* fields[] = {&records[0].bin,      &records[0].i_a_0,    &records[0].i_b_0,
                                  &records[0].i_beta_0, &records[0].i_beta_1, &records[0].i_gamma_0,
                                  &records[0].i_gamma_1};
        *fields[field] = field == 0 ? (records[0].bin + 7) % 300 : 12;  // another bin; beyond i_max 11
        run::done_slices_tp done(12, 300, model::arithmetic_tp::accurate);
        // A refused add must leave nothing behind: the count stays 0 even though the slices passed
        // along were valid.
        EXPECT_FALSE(done.add(c.slices, records)) << "field " << field;
        EXPECT_EQ(done.count(), 0);
    }
}

// Resuming from a checkpoint of any part of the slices, in any order, and
// scanning the rest gives the store of the uninterrupted scan, bit for bit.
TEST(checkpoint, resumed_scans_equal_the_uninterrupted_one)
{
    for (const model::arithmetic_tp arithmetic : {model::arithmetic_tp::compatible, model::arithmetic_tp::accurate}) {
        const std::int32_t n_steps = 30, n_bins = 1000;
        min_s_vps_tp whole(n_steps, n_bins, arithmetic);
        run::parallel_run_tp all;
        ASSERT_TRUE(run::sample_in_parallel(whole, all));
        // Nothing done, the first slice, the last, a run of neighbours with one apart, and every
        // second slice.
        for (const std::vector<std::int32_t>& first : std::vector<std::vector<std::int32_t>>{
                 {}, {0}, {29}, {3, 4, 5, 20}, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28}}) {
            run::done_slices_tp before(n_steps, n_bins, arithmetic);
            run::parallel_run_tp part;
            part.slices = first;
            part.n_threads = 2;
            // An empty list of slices means all of them, as in the full scan above, so the case
            // with nothing done must skip the call.
            if (!first.empty()) {
                ASSERT_TRUE(run::sample_in_parallel(before, part));
            }
            run::checkpoint_tp c;
            c.version = "x";
            c.n_steps = n_steps;
            c.n_bins = n_bins;
            c.arithmetic = arithmetic;
            c.slices = before.slices();
            c.records = before.records();
            // Going through the text, and not handing the records over directly, makes any loss in
            // the format show in the final store.
            const run::checkpoint_tp back = run::parse_checkpoint(run::checkpoint_text(c));
            run::done_slices_tp after(n_steps, n_bins, arithmetic);
            ASSERT_TRUE(after.add(back.slices, back.records));
            EXPECT_EQ(after.count(), static_cast<std::int32_t>(first.size()));
            run::parallel_run_tp rest;
            // A thread count other than the first part's 2, since the store must not depend on how
            // the slices were shared out.
            rest.n_threads = 3;
            ASSERT_TRUE(run::sample_in_parallel(after, rest));
            min_s_vps_tp resumed(n_steps, n_bins, arithmetic);
            after.move_into(resumed);
            EXPECT_TRUE(store_equality::stores_equal(whole, resumed))
                << first.size() << " slices before, " << model::arithmetic_name(arithmetic);
        }
    }
}

TEST(checkpoint, written_whole_and_read_back)
{
    const std::string path = ::testing::TempDir() + "checkpoint-test.txt";
    const run::checkpoint_tp c = half_done_checkpoint(12, 300);
    run::write_checkpoint(path, c);
    run::write_checkpoint(path, c);  // over an earlier one
    EXPECT_EQ(run::read_checkpoint(path).records, c.records);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), run::checkpoint_text(c));
    // As readable as any new file, not mkstemp's private mode.
    const mode_t mask = umask(0);
    // The mask can be read only by setting it, so it is put back at once; left at 0, later files
    // of this process would be writable by everyone.
    umask(mask);
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // With a mask of 022, for example, the file must have mode 0644.
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
    // The removal comes before the last check, which needs the path to name no file.
    std::remove(path.c_str());
    EXPECT_THROW(run::write_checkpoint(::testing::TempDir() + "no-such-folder/c.txt", c), run::checkpoint_error_tp);
    EXPECT_THROW(run::read_checkpoint(path), run::checkpoint_error_tp);
}

}  // namespace
