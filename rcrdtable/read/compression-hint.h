// What a failed read says when the input's first bytes are those of a
// compressed file: which format it looks like and how to decompress it.
#pragma once

#include <cstddef>
#include <string>

// "The input looks FORMAT-compressed: decompress it first (for example
// PROGRAM FILE | rcrdtable ...). " when the first head_size bytes at head
// begin with a known format's magic bytes, else empty: the message leads
// with it, since the reason that follows is only a consequence.
std::string compression_hint_of(const char* head, std::size_t head_size);
