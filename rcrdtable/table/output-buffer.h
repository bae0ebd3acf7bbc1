// The averaged table's text, collected in one large buffer and written in
// big pieces.
#pragma once

#include "rcrdtable/read/byte-streams.h"

#include <cstddef>
#include <vector>

class output_buffer_tp {
public:
    static constexpr std::size_t default_capacity = 1 << 16;

    explicit output_buffer_tp(byte_sink_tp& sink, std::size_t capacity = default_capacity);

    // The value as the standard stream writes a double by default (general
    // notation, six significant digits), then one blank.
    void put_value(double value);
    void put_line_end();
    // Writes out everything put so far; write_error_tp if that fails.
    void flush();

private:
    static constexpr std::size_t longest_value = 32;  // "-1.23457e-308 " is 14

    byte_sink_tp& sink_mb;
    std::vector<char> buffer_mb;
    std::size_t used_mb = 0;

    void make_room(std::size_t size);
};
