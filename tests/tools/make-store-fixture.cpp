// Makes (a part of) the store fixture with the literal offers.
//
//   make-store-fixture offer N_STEPS N_BINS FIRST LAST   slices FIRST ... LAST
//   make-store-fixture merge PART...                     parts in slice order
//   make-store-fixture sample N_STEPS N_BINS             the scan's store
//
// Both write the store in the fixture format to standard output. Progress
// (one slice number as each slice is done) goes to standard error.
#include "vpscan/reference/literal-offers.h"
#include "vpscan/min-s-vps.h"
#include "tests/vpscan/store-fixture.h"

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::cerr << "usage: make-store-fixture offer N_STEPS N_BINS FIRST LAST\n"
                 "       make-store-fixture merge PART...\n"
                 "       make-store-fixture sample N_STEPS N_BINS\n";
    return 2;
}

int offer(int n_steps, int n_bins, int first, int last)
{
    if (n_steps < 2 || n_bins < 1 || first < 0 || last >= n_steps || first > last)
        return usage();
    min_s_vps_tp store(n_steps, n_bins);
    for (int i_a_0 = first; i_a_0 <= last; ++i_a_0) {
        reference::offer_slice_literally(store, n_steps, i_a_0);
        std::cerr << ' ' << i_a_0 << std::flush;
    }
    std::cerr << '\n';
    store_fixture::write(std::cout, store_fixture::fixture_of(store));
    return 0;
}

int sample(int n_steps, int n_bins)
{
    if (n_bins < 1)
        return usage();
    min_s_vps_tp store(n_steps, n_bins);
    store.sample();
    store_fixture::write(std::cout, store_fixture::fixture_of(store));
    return 0;
}

int merge(const std::vector<std::string>& paths)
{
    std::vector<store_fixture::fixture_tp> parts;
    for (const std::string& path : paths) {
        std::ifstream in(path);
        if (!in) {
            std::cerr << "make-store-fixture: cannot open " << path << '\n';
            return 1;
        }
        parts.push_back(store_fixture::read(in));
    }
    store_fixture::write(std::cout, store_fixture::merge(parts));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        int status = 2;
        if (mode == "offer" && argc == 6)
            status = offer(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                           std::atoi(argv[5]));
        else if (mode == "sample" && argc == 4)
            status = sample(std::atoi(argv[2]), std::atoi(argv[3]));
        else if (mode == "merge" && argc > 2)
            status = merge(std::vector<std::string>(argv + 2, argv + argc));
        else
            return usage();
        std::cout.flush();
        if (!std::cout) {
            std::cerr << "make-store-fixture: writing standard output failed\n";
            return 1;
        }
        return status;
    } catch (const std::exception& e) {
        std::cerr << "make-store-fixture: " << e.what() << '\n';
        return 1;
    }
}
