// rcrdtable: block averages of the |c_1|^2 column of a Qavrin rcrd record
// stream. Usage: rcrdtable n_blocks n_lines_per_block n_c12s_per_line
// < data.rcrd > data.table
#include "rcrdtable/cli/command-line.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    try {
        create_table(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
