#include "vpscan/certify/proof-file.h"

#include "vpscan/certify/enclosures.h"
#include "vpscan/certify/outcome-words.h"
#include "vpscan/io/atomic-file.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace certify {

namespace {

void append(std::string& text, const char* format, auto... values)
{
    char line[256];
    const int n = std::snprintf(line, sizeof line, format, values...);
    text.append(line, static_cast<std::size_t>(n));
}

// A leaf's bound as written: the bin's s_lower, the least of the leaves'
// bounds, a weaker bound that holds as well and is all the bin's claim
// needs. One number repeated from leaf to leaf compresses to almost
// nothing, where the leaves' own bounds, even rounded to 12 bits, were a
// third of the compressed file. A bound below s_lower, a fault, is written
// as it is, for the checker to refuse.
double written_bound(double bound, double s_lower)
{
    return std::min(bound, s_lower);
}

// A split at the midpoint of its side, lo + (hi - lo) / 2 in double as
// interval_tp::mid() has it (every split the search makes), is written
// without its point.
void append_node(std::string& text, const proof_node_tp& n, const box_tp& box, double s_lower)
{
    const double bound = written_bound(n.bound, s_lower);
    if (n.split) {
        if (n.at == box[n.angle].mid())
            append(text, "S %d\n", n.angle);
        else
            append(text, "S %d %a\n", n.angle, n.at);
        return;
    }
    switch (n.reason) {
    case leaf_reason_tp::symmetry: text += "D\n"; break;
    case leaf_reason_tp::vp_outside: text += "V\n"; break;
    case leaf_reason_tp::bound: append(text, "B %a %a\n", n.lambda, bound); break;
    case leaf_reason_tp::convex:
        append(text, "C %a %a %a %a %a %a %a\n", n.lambda, n.mu, n.x0[0], n.x0[1], n.x0[2], n.x0[3], bound);
        break;
    case leaf_reason_tp::open: append(text, "O %a %a\n", n.lambda, bound); break;
    case leaf_reason_tp::surface: text += "Z\n"; break;
    }
}

}  // namespace

std::string proof_preamble(const std::string& description)
{
    std::string text = "vpscan-proof 1\n# " + description + "\nreductions " + proof_reductions + "\ndomain";
    for (const interval_tp& side : whole_domain())
        append(text, " %a %a", side.lo, side.hi);
    return text + "\n";
}

std::string proof_record(std::size_t bin, const bin_claim_tp& claim, const certificate_tp& certificate,
                         const bin_proof_tp& proof)
{
    std::string text;
    append(text, "bin %zu %La %La U %a EPS %a lambda %a outcome %s s_lower %a boxes %lld", bin, claim.vp_low,
           claim.vp_high, claim.s_upper, claim.epsilon, claim.lambda, outcome_word(certificate.outcome),
           certificate.s_lower, static_cast<long long>(certificate.boxes));
    if (proof.has_witness)
        append(text, " at %a %a %a %a", proof.witness[0], proof.witness[1], proof.witness[2], proof.witness[3]);
    text += '\n';
    // The boxes of the nodes still to come, last on top.
    std::vector<box_tp> boxes{whole_domain()};
    for (const proof_node_tp& n : proof.nodes) {
        if (boxes.empty())
            break;
        const box_tp box = boxes.back();
        boxes.pop_back();
        append_node(text, n, box, certificate.s_lower);
        if (n.split) {
            box_tp first = box, second = box;
            first[n.angle].hi = second[n.angle].lo = n.at;
            boxes.push_back(second);
            boxes.push_back(first);
        }
    }
    append(text, "end %zu\n", bin);
    return text;
}

std::unique_ptr<proof_file_tp> proof_file_tp::open(const std::string& path, std::string& error)
{
    std::unique_ptr<io::atomic_file_tp> file = io::atomic_file_tp::open(path, error);
    if (!file)
        return nullptr;
    const bool compressed = path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0;
    return std::unique_ptr<proof_file_tp>(new proof_file_tp(path, std::move(file), compressed));
}

proof_file_tp::proof_file_tp(std::string path, std::unique_ptr<io::atomic_file_tp> file, bool compressed)
    : path_mb(std::move(path)), file_mb(std::move(file)), compressed_mb(compressed)
{
}

proof_file_tp::~proof_file_tp() = default;

// A whole gzip member (header, deflate stream, trailer): concatenated
// members read as one stream (gzip, zcat and zlib's gzread).
std::string proof_file_tp::encoded(const std::string& text) const
{
    if (!compressed_mb)
        return text;
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (status != Z_STREAM_END)
        throw std::runtime_error("cannot compress a bin's proof");
    return out;
}

void proof_file_tp::write(const std::string& chunk)
{
    const auto n = static_cast<std::streamsize>(chunk.size());
    failed_mb = failed_mb || file_mb->buffer()->sputn(chunk.data(), n) != n;
}

void proof_file_tp::begin(const std::string& description, const std::vector<bool>& occupied)
{
    const std::string chunk = encoded(proof_preamble(description));
    std::lock_guard<std::mutex> lock(mutex_mb);
    occupied_mb = occupied;
    write(chunk);
    while (next_mb < occupied_mb.size() && !occupied_mb[next_mb])
        ++next_mb;
}

void proof_file_tp::add(std::size_t bin, const bin_claim_tp& claim, const certificate_tp& certificate,
                        const bin_proof_tp& proof)
{
    std::string chunk = encoded(proof_record(bin, claim, certificate, proof));
    std::lock_guard<std::mutex> lock(mutex_mb);
    ready_mb.emplace(bin, std::move(chunk));
    for (auto i = ready_mb.find(next_mb); i != ready_mb.end(); i = ready_mb.find(next_mb)) {
        write(i->second);
        ready_mb.erase(i);
        ++written_mb;
        ++next_mb;
        while (next_mb < occupied_mb.size() && !occupied_mb[next_mb])
            ++next_mb;
    }
}

bool proof_file_tp::commit()
{
    std::string last;
    append(last, "end-of-proof %zu\n", written_mb);
    write(encoded(last));
    std::string error = failed_mb ? "a write failed" : "a bin's proof is missing";
    if (failed_mb || next_mb < occupied_mb.size() || !file_mb->commit(error)) {
        std::cerr << "vpscan: cannot write the proof to " << path_mb << ": " << error << '\n';
        return false;
    }
    return true;
}

}  // namespace certify
