#include "rcrdtable/table/output-buffer.h"

#include <algorithm>
#include <charconv>

output_buffer_tp::output_buffer_tp(byte_sink_tp& sink, std::size_t capacity)
    : sink_mb{sink}, buffer_mb(std::max(capacity, longest_value))
{
}

void output_buffer_tp::make_room(std::size_t size)
{
    if (buffer_mb.size() - used_mb < size)
        flush();
}

void output_buffer_tp::put_value(double value)
{
    make_room(longest_value);
    char* first = buffer_mb.data() + used_mb;
    // %g with precision 6: the same digits as the stream's default insertion.
    const std::to_chars_result r = std::to_chars(first, first + longest_value - 1, value,
                                                 std::chars_format::general, 6);
    *r.ptr = ' ';
    used_mb += static_cast<std::size_t>(r.ptr + 1 - first);
}

void output_buffer_tp::put_line_end()
{
    make_room(1);
    buffer_mb[used_mb++] = '\n';
}

void output_buffer_tp::flush()
{
    const std::size_t used = used_mb;
    used_mb = 0;  // a failed write is reported once, not retried
    sink_mb.write(buffer_mb.data(), used);
}
