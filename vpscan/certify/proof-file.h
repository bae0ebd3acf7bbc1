// --proof FILE: every bin's recorded proof in the text format of
// docs/proof-format.md, written whole or not at all like --output (a
// temporary file in FILE's folder, renamed when complete). A FILE whose
// name ends in ".gz" is gzip-compressed: each bin one gzip member, which
// the threads compress as their bins end; the members are written in bin
// order, as soon as the bins before them are.
#pragma once

#include "vpscan/certify/certificate.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace io {
class atomic_file_tp;
}

namespace certify {

// The names of the reductions a proof relies on, as its reductions line
// lists them; docs/design.md states each with its argument.
inline constexpr const char* proof_reductions =
    "gamma-closed-form crossed-family branch-swap ab-swap equal-index-nonnegative";

// The file's first lines: the version line, the run's description as a
// comment, the reductions and the root box.
std::string proof_preamble(const std::string& description);

// One bin's record: its claim and certificate, the nodes in preorder and
// its end line.
std::string proof_record(std::size_t bin, const bin_claim_tp& claim, const certificate_tp& certificate,
                         const bin_proof_tp& proof);

class proof_file_tp {
public:
    // Makes the temporary file now, so that a folder that cannot take it is
    // found before any work; nothing when it cannot, with the reason in
    // `error`.
    static std::unique_ptr<proof_file_tp> open(const std::string& path, std::string& error);
    ~proof_file_tp();
    proof_file_tp(const proof_file_tp&) = delete;
    proof_file_tp& operator=(const proof_file_tp&) = delete;

    // The preamble, and which bins will come (each exactly once).
    void begin(const std::string& description, const std::vector<bool>& occupied);
    // A bin's proof, from any thread.
    void add(std::size_t bin, const bin_claim_tp& claim, const certificate_tp& certificate,
             const bin_proof_tp& proof);
    // The last line, then flushed, synced and renamed; false with "vpscan:
    // cannot write the proof to PATH: REASON" when a step fails.
    bool commit();

private:
    proof_file_tp(std::string path, std::unique_ptr<io::atomic_file_tp> file, bool compressed);
    void write(const std::string& chunk);  // under the lock
    std::string encoded(const std::string& text) const;

    std::string path_mb;
    std::unique_ptr<io::atomic_file_tp> file_mb;
    bool compressed_mb;
    std::mutex mutex_mb;
    std::vector<bool> occupied_mb;
    std::map<std::size_t, std::string> ready_mb;  // encoded records waiting for the bins before them
    std::size_t next_mb = 0;                      // the next bin to write
    std::size_t written_mb = 0;                   // bins written
    bool failed_mb = false;
};

}  // namespace certify
