// The vpscan program as a user runs it.
#include "min-s-vps.h"
#include "run-program.h"
#include "store-fixture.h"
#include "text-difference.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

namespace {

const std::string vpscan = run_program::quoted(VPSCAN_PATH);

// A run without options scans 100 steps, so the text is "100 steps: 0 1 ... 99" and a line feed.
// The tests compare it whole, so a stray warning on standard error fails them too.
std::string expected_progress()
{
    std::string text = "100 steps:";
    for (int i = 0; i < 100; ++i) {
        text.push_back(' ');
        text.append(std::to_string(i));
    }
    text.push_back('\n');
    return text;
}

// The table that output() writes for the store the literal offers leave.
std::string fixture_table()
{
    const auto store = store_fixture::rebuild(store_fixture::read_file(STORE_FIXTURE_PATH));
    std::ostringstream table;
    // output() writes to std::cout, so its buffer is swapped for the string's. It must be put back
    // before table is destroyed, or std::cout would keep a dangling pointer.
    std::streambuf* saved = std::cout.rdbuf(table.rdbuf());
    store->output();
    std::cout.rdbuf(saved);
    return table.str();
}

TEST(vpscan_program, prints_the_table_of_the_literal_offers)
{
    const run_program::result_tp r = run_program::run(vpscan);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(text_difference::same_text(fixture_table(), r.out));
}

TEST(vpscan_program, writes_progress_and_table)
{
    const run_program::result_tp r = run_program::run(vpscan);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, expected_progress());

    std::istringstream table(r.out);
    std::string line;
    ASSERT_TRUE(std::getline(table, line));
    EXPECT_EQ(line, "# entry vp s a_0 a_1 b_0 b_1 beta_0 beta_1 gamma_0 gamma_1");
    // Starting at -1 lets entry 0 pass the strict comparison below, which rejects repeated or
    // unordered entries.
    int previous = -1, lines = 0;
    while (std::getline(table, line)) {
        ++lines;
        int tabs = 0;
        for (char c : line)
            tabs += c == '\t';
        // Ten tabs separate the eleven fields that the header names.
        EXPECT_EQ(tabs, 10) << line;
        const int entry = std::stoi(line);
        EXPECT_GT(entry, previous) << line;
        EXPECT_LE(entry, 999) << line;
        previous = entry;
    }
    // vp runs from 0 to 1/12: bins 0 ... 83.
    EXPECT_EQ(lines, 84);
    // std::getline also accepts a last line without its line feed, so only this check notices one
    // missing.
    EXPECT_EQ(r.out.back(), '\n');
}

TEST(vpscan_program, full_disk_is_a_failure)
{
    const run_program::result_tp r = run_program::run(vpscan, "/dev/full");
    EXPECT_EQ(r.status, 1);
    const std::string message =
        "vpscan: writing the table to standard output failed: No space left on device\n";
    // A shorter text would make the unsigned subtraction below wrap and substr throw.
    ASSERT_GE(r.err.size(), message.size());
    EXPECT_EQ(r.err.substr(r.err.size() - message.size()), message);
    EXPECT_EQ(r.err.substr(0, r.err.size() - message.size()), expected_progress());
}

}  // namespace
