// The 2x2 complex matrix of the simulator core. The read accessor is defined
// here; the core defines the other members.
#pragma once

#include "misc.h"

#include <array>
#include <cassert>
#include <stdexcept>

class operator_tp {
public:
    // Thrown by the constructor from a vector that does not hold four values.
    class init_vector_size_error_tp : public std::runtime_error {
    public:
        init_vector_size_error_tp();
    };

    // Row by row: (0,0), (0,1), (1,0), (1,1).
    std::array<complex_double, 4> A_mb;

    operator_tp(const operator_tp& other);
    explicit operator_tp(const complex_double_vect& elements);
    operator_tp(complex_double A_00, complex_double A_01, complex_double A_10, complex_double A_11);
    operator_tp& operator=(const operator_tp& other) = default;

    static const operator_tp zero;
    static const operator_tp one;

    // A copy of element (i, j), i the row, j the column, each 0 or 1.
    complex_double operator()(int i, int j) const
    {
        assert(i >= 0 && i <= 1 && j >= 0 && j <= 1);
        return A_mb[static_cast<std::size_t>(2 * i + j)];
    }

    complex_double& operator()(int i, int j);
};
