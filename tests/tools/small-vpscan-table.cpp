// Writes the table of a small grid search (step count from the command
// line, 1000 bins) to standard output, for tests of what reads the table.
#include "vpscan/min-s-vps.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
    min_s_vps_tp store(argc > 1 ? std::atoi(argv[1]) : 10, 1000);
    std::ostringstream progress;
    std::streambuf* saved = std::cerr.rdbuf(progress.rdbuf());
    store.sample();
    std::cerr.rdbuf(saved);
    store.output();
    return std::cout ? 0 : 1;
}
