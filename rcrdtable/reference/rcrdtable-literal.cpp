// The block-averaging filter written the plain way, with std::cin >> and
// std::cout <<: the baseline that rcrdtable's speed is measured against and
// the reference its output is compared with on well-formed input. It does
// no checking at all; counts come straight from strtoul.
#include <cstdlib>
#include <iostream>
#include <limits>
#include <vector>

namespace {

double read_c12()
{
    double t, c_1_tilde_absq, c_1_absq, g_1;
    std::cin >> t >> c_1_tilde_absq >> c_1_absq >> g_1;
    return c_1_absq;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 1;
    const unsigned long n_blocks = std::strtoul(argv[1], nullptr, 10);
    const unsigned long n_lines_per_block = std::strtoul(argv[2], nullptr, 10);
    const unsigned long n_c12s_per_line = std::strtoul(argv[3], nullptr, 10);
    std::vector<double> line(n_c12s_per_line, 0.0);
    std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    for (unsigned long block = 0; block < n_blocks; ++block) {
        for (double& element : line)
            element = 0.0;
        for (unsigned long j = 0; j < n_lines_per_block; ++j)
            for (double& element : line)
                element += read_c12();
        for (double& element : line)
            element /= static_cast<double>(n_lines_per_block);
        for (double element : line)
            std::cout << element << ' ';
        std::cout << '\n';
    }
    return 0;
}
