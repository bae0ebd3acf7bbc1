// The averaged table: blocks of lines of |c_1|^2 values, each block averaged
// element by element into one line.
#pragma once

#include "rcrdtable/table/output-buffer.h"
#include "rcrdtable/read/record-reader.h"

#include <cstddef>
#include <stdexcept>
#include <vector>

using line_tp = std::vector<double>;

// An average that is not a finite double although every value it averages
// is: the sum of a block's values went beyond the range of double.
class average_range_error_tp : public std::runtime_error {
public:
    // Both counted from 1.
    average_range_error_tp(unsigned long block, std::size_t value);
};

void clear_line(line_tp& line);
// Adds the next line.size() values, element k from the k-th record.
void add_to_line(line_tp& line, record_reader_tp& reader);
void divide_line(line_tp& line, unsigned long count);
void output_line(const line_tp& line, output_buffer_tp& out);

// Reads n_blocks * n_lines_per_block * n_c12s_per_line records after the
// header and writes one averaged line per block, each as soon as its block is
// complete. At a record that cannot be read, or at a block whose average is
// beyond the range of double, at a read error or when memory runs out, it
// stops: the lines of the blocks completed before it are written out, that
// block is not, and the error propagates. Everything the run needs (the line
// array, the read buffer, the output buffer) is made before anything is read.
void create_table(unsigned long n_blocks, unsigned long n_lines_per_block,
                  unsigned long n_c12s_per_line, byte_source_tp& in, byte_sink_tp& out,
                  std::size_t block_size = record_reader_tp::default_block_size,
                  std::size_t max_token_size = record_reader_tp::default_max_token_size,
                  simd_path_tp path = best_simd_path());

// The same on standard input and output. On success the bytes read past the
// last record go back to a seekable standard input.
void create_table(unsigned long n_blocks, unsigned long n_lines_per_block,
                  unsigned long n_c12s_per_line);
