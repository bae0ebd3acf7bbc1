// Where rcrdtable's bytes come from and go to: file descriptors for the
// program, memory for tests and fuzzing.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

class read_error_tp : public std::runtime_error {
public:
    explicit read_error_tp(int error_number);
};

class write_error_tp : public std::runtime_error {
public:
    explicit write_error_tp(int error_number);
};

class byte_source_tp {
public:
    virtual ~byte_source_tp() = default;
    // Up to `size` bytes into `to`; 0 only at the end of the input.
    virtual std::size_t read(char* to, std::size_t size) = 0;
    // Returns the last `count` bytes read to the input where it can take
    // them back (a seekable file), so that they stay unread.
    virtual void give_back(std::size_t count) = 0;
};

class byte_sink_tp {
public:
    virtual ~byte_sink_tp() = default;
    // All `size` bytes, or write_error_tp.
    virtual void write(const char* from, std::size_t size) = 0;
};

class fd_source_tp : public byte_source_tp {
public:
    explicit fd_source_tp(int fd) : fd_mb{fd} {}
    std::size_t read(char* to, std::size_t size) override;
    // Seeks back on a seekable file; a pipe cannot take bytes back.
    void give_back(std::size_t count) override;

private:
    int fd_mb;
};

class fd_sink_tp : public byte_sink_tp {
public:
    explicit fd_sink_tp(int fd) : fd_mb{fd} {}
    void write(const char* from, std::size_t size) override;

private:
    int fd_mb;
};

class memory_source_tp : public byte_source_tp {
public:
    explicit memory_source_tp(std::string bytes) : bytes_mb{std::move(bytes)} {}
    std::size_t read(char* to, std::size_t size) override;
    void give_back(std::size_t count) override;
    // Where the next read would start.
    std::size_t position() const { return position_mb; }

private:
    std::string bytes_mb;
    std::size_t position_mb = 0;
};

class string_sink_tp : public byte_sink_tp {
public:
    void write(const char* from, std::size_t size) override { text_mb.append(from, size); }
    const std::string& text() const { return text_mb; }

private:
    std::string text_mb;
};
