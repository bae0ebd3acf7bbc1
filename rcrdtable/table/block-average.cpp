#include "rcrdtable/table/block-average.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <unistd.h>

void clear_line(line_tp& line) { std::fill(line.begin(), line.end(), 0.0); }

// Element k += reader.read_c12(), in index order; the reader does the loop,
// so that the common record is read without a call.
void add_to_line(line_tp& line, record_reader_tp& reader)
{
    reader.add_c12s(line.data(), line.size());
}

void divide_line(line_tp& line, unsigned long count)
{
    const auto divisor = static_cast<double>(count);
    for (double& element : line)
        element /= divisor;
}

void output_line(const line_tp& line, output_buffer_tp& out)
{
    for (double element : line)
        out.put_value(element);
    out.put_line_end();
}

average_range_error_tp::average_range_error_tp(unsigned long block, std::size_t value)
    : std::runtime_error("Block " + std::to_string(block) + ", value " + std::to_string(value)
                         + ": the average is beyond the range of double.")
{
}

namespace {

// n_blocks * n_lines_per_block * n_c12s_per_line for messages, written as a
// product where it exceeds unsigned long long.
std::string records_asked(unsigned long n_blocks, unsigned long n_lines_per_block,
                          unsigned long n_c12s_per_line)
{
    unsigned long long lines = 0, records = 0;
    if (__builtin_mul_overflow(static_cast<unsigned long long>(n_blocks), n_lines_per_block, &lines)
        || __builtin_mul_overflow(lines, n_c12s_per_line, &records))
        return std::to_string(n_blocks) + "*" + std::to_string(n_lines_per_block) + "*"
               + std::to_string(n_c12s_per_line);
    return std::to_string(records);
}

void run_blocks(unsigned long n_blocks, unsigned long n_lines_per_block, line_tp& line,
                record_reader_tp& reader, output_buffer_tp& out)
{
    for (unsigned long block = 0; block < n_blocks; ++block) {
        clear_line(line);
        for (unsigned long j = 0; j < n_lines_per_block; ++j)
            add_to_line(line, reader);
        divide_line(line, n_lines_per_block);
        // Every input is finite; a sum beyond double is infinite (or NaN
        // once infinities of both signs meet), and so is its average.
        for (std::size_t k = 0; k < line.size(); ++k)
            if (!std::isfinite(line[k]))
                throw average_range_error_tp(block + 1, k + 1);
        output_line(line, out);
    }
}

// When the input fails, the lines of the blocks completed before are output
// already made: they are written out before the failure is reported. If that
// write fails too, both failures are reported.
void write_completed_lines(output_buffer_tp& buffer, const std::exception& input_failure)
{
    try {
        buffer.flush();
    } catch (const write_error_tp& write_error) {
        throw std::runtime_error(std::string(input_failure.what()) + "\n" + write_error.what());
    }
}

}  // namespace

void create_table(unsigned long n_blocks, unsigned long n_lines_per_block,
                  unsigned long n_c12s_per_line, byte_source_tp& in, byte_sink_tp& out,
                  std::size_t block_size, std::size_t max_token_size, simd_path_tp path)
{
    // Before anything is read: a count too large for the array fails here
    // (std::length_error), as does exhausted memory (std::bad_alloc).
    line_tp line(n_c12s_per_line, 0.0);
    output_buffer_tp buffer(out);
    record_reader_tp reader(in, records_asked(n_blocks, n_lines_per_block, n_c12s_per_line),
                            block_size, max_token_size, path);
    reader.skip_header();
    try {
        run_blocks(n_blocks, n_lines_per_block, line, reader, buffer);
    } catch (const unreadable_record_error_tp& e) {
        write_completed_lines(buffer, e);
        throw;
    } catch (const average_range_error_tp& e) {
        write_completed_lines(buffer, e);
        throw;
    } catch (const read_error_tp& e) {
        write_completed_lines(buffer, e);
        throw;
    } catch (const std::bad_alloc& e) {
        // Nothing allocates while reading but the text of a message or a
        // rare long number: should that fail, nothing finished is lost.
        write_completed_lines(buffer, e);
        throw;
    }
    buffer.flush();
    reader.give_back_unused();
}

void create_table(unsigned long n_blocks, unsigned long n_lines_per_block,
                  unsigned long n_c12s_per_line)
{
    fd_source_tp in(STDIN_FILENO);
    fd_sink_tp out(STDOUT_FILENO);
    create_table(n_blocks, n_lines_per_block, n_c12s_per_line, in, out);
}
