// A library to preload into vpscan: the C library's logarithms, artanh and
// the other transcendental functions an arithmetic might reach return their
// neighbouring value (upward, or downward with NEIGHBOUR_DIRECTION=down), as
// a processor that rounds its x87 instructions differently in the last bit
// might. A table that does not change under it does not depend on them.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

extern "C" {
double nextafter(double, double) noexcept;
long double nextafterl(long double, long double) noexcept;
}

namespace {

bool upward()
{
    static const bool up = [] {
        const char* direction = std::getenv("NEIGHBOUR_DIRECTION");
        return !(direction && std::strcmp(direction, "down") == 0);
    }();
    return up;
}

double neighbour(double v) { return nextafter(v, upward() ? __builtin_inf() : -__builtin_inf()); }
long double neighbour(long double v)
{
    return nextafterl(v, upward() ? __builtin_infl() : -__builtin_infl());
}

template <typename function_tp>
function_tp library(const char* name)
{
    void* found = dlsym(RTLD_NEXT, name);
    if (!found)
        std::abort();
    return reinterpret_cast<function_tp>(found);
}

}  // namespace

#define QAVRIN_NEIGHBOUR_OF(type, name)                                              \
    extern "C" type name(type x) noexcept                                            \
    {                                                                                \
        static const auto original = library<type (*)(type)>(#name);                 \
        return neighbour(original(x));                                               \
    }
#define QAVRIN_NEIGHBOUR_OF_2(type, name)                                            \
    extern "C" type name(type x, type y) noexcept                                    \
    {                                                                                \
        static const auto original = library<type (*)(type, type)>(#name);           \
        return neighbour(original(x, y));                                            \
    }

QAVRIN_NEIGHBOUR_OF(long double, logl)
QAVRIN_NEIGHBOUR_OF(long double, log1pl)
QAVRIN_NEIGHBOUR_OF(long double, atanhl)
QAVRIN_NEIGHBOUR_OF(double, log)
QAVRIN_NEIGHBOUR_OF(double, log1p)
QAVRIN_NEIGHBOUR_OF(double, atanh)
QAVRIN_NEIGHBOUR_OF(long double, sinl)
QAVRIN_NEIGHBOUR_OF(long double, cosl)
QAVRIN_NEIGHBOUR_OF(long double, asinl)
QAVRIN_NEIGHBOUR_OF(double, asin)
QAVRIN_NEIGHBOUR_OF(long double, atanl)
QAVRIN_NEIGHBOUR_OF_2(long double, atan2l)
QAVRIN_NEIGHBOUR_OF_2(long double, powl)
QAVRIN_NEIGHBOUR_OF_2(double, pow)
