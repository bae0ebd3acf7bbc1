// rcrdtable's command line: exactly three counts, each a decimal whole
// number of at least 1, checked in order before anything is read.
#pragma once

#include <stdexcept>
#include <string>

class usage_error_tp : public std::runtime_error {
public:
    explicit usage_error_tp(std::string program_name);
};

class n_blocks_error_tp : public std::runtime_error {
public:
    n_blocks_error_tp();
};

class n_lines_per_block_error_tp : public std::runtime_error {
public:
    n_lines_per_block_error_tp();
};

class n_c12s_per_line_error_tp : public std::runtime_error {
public:
    n_c12s_per_line_error_tp();
};

// strtoul in base 10 must take the whole text (leading white space and a
// plus sign allowed, nothing left over) and give at least 1. A minus sign,
// which strtoul would negate in unsigned arithmetic, and a value beyond
// unsigned long are refused too.
unsigned long to_n_blocks(const std::string& text);
unsigned long to_n_lines_per_block(const std::string& text);
unsigned long to_n_c12s_per_line(const std::string& text);

// Checks the argument vector and runs the table on standard input and output.
void create_table(int argc, char** argv);
