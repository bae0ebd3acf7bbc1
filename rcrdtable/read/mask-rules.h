// The rules of the index tier: whole windows of tokens checked at once on
// the byte index's masks, and the classes the masks hold together.
#pragma once

#include <cstdint>

// The classes that the masks hold together (see word_classes_tp), from a
// word's masks or from a window of them.
inline std::uint64_t points_of(std::uint64_t point, std::uint64_t other) { return point & ~other; }
inline std::uint64_t signs_of(std::uint64_t point, std::uint64_t mark, std::uint64_t other)
{
    return other & ~(point | mark);
}
inline std::uint64_t aliens_of(std::uint64_t point, std::uint64_t other) { return other & point; }

// A token of the syntax above with at most two exponent digits: within the
// reader's window of 64 bytes its value is far inside the range of double
// (below 10^64 * 10^99, and underflow is fine).

// Is every token of a window such a number, where it holds only digits,
// points, signs, exponent marks and white space? Bit i of each mask stands
// for byte i of the window; tokens lie wholly within `range`, and the byte
// before bit 0 is white space. Each rule looks at a byte and its
// neighbours, so all tokens are checked at once:
//  - a sign stands at a token's start or right after its exponent mark, and
//    a digit or a point follows it;
//  - an exponent mark follows a digit or a point, and a digit or a sign
//    follows it;
//  - a point has a digit beside it (a lone point, "+." or ".e5" has none),
//    and no second point follows it in the digits after it;
//  - after the mark come a sign and digits only, then the token's end;
//  - at most two exponent digits.
// Together: an optional sign, digits with at most one point and at least
// one digit, an optional exponent of a mark, an optional sign and one or
// two digits. Which bytes may stand where is all that differs from
// scan_short_number.
inline bool are_short_numbers(std::uint64_t white, std::uint64_t point, std::uint64_t sign,
                              std::uint64_t mark, std::uint64_t range)
{
    const std::uint64_t digits = ~(white | point | sign | mark);
    const std::uint64_t starts = ~white & (white << 1 | 1);
    const std::uint64_t after_mark = mark << 1;
    // Each fault is marked on a byte of its token, the range's last included.
    std::uint64_t faults = sign & ~(starts | after_mark);
    // A sign or a mark followed by neither a digit, a point nor a sign: the
    // two rules for what follows them in one. (A sign after a sign breaks
    // the first rule, a point after a mark the exponent's below.)
    faults |= (sign | mark) & ~((digits | point | sign) >> 1);
    faults |= mark & ~((digits | point) << 1);
    faults |= point & ~(digits << 1 | digits >> 1);
    // Adding the bit after each point to the digits carries through the run
    // of digits that follows it and lands on the byte that ends the run: a
    // point there shares its token with the first. (The mark ends the run;
    // a point after it is found by the exponent's rule.)
    faults |= (digits + (point << 1)) & point;
    // The same carry through the exponent's sign and digits lands on the
    // byte after them, which must be white space.
    const std::uint64_t exponent_bytes = digits | sign;
    faults |= (exponent_bytes + after_mark) & ~exponent_bytes & ~white;
    // The exponent's first digit, its second, and a third.
    const std::uint64_t first_exponent_digit = (after_mark & digits) | (after_mark & sign) << 1;
    const std::uint64_t second_exponent_digit = first_exponent_digit << 1 & digits;
    faults |= second_exponent_digit << 1 & digits;
    return (faults & range) == 0;
}

// The form that printf's %g and %e give an exponent, a mark, a sign and two
// digits ("1.5e-05", "1e+06"), checked by fewer rules than
// are_short_numbers takes; it passes a subset of what that passes, every
// fault landing on a byte of its token:
//  - a sign stands at a token's start or right after a mark, and a digit or
//    a point follows it;
//  - a mark follows a digit or a point, and a sign follows it;
//  - the byte after a mark (its sign) is followed by two digits, and those
//    by the token's end (the byte after them is in the token if it is not
//    white space);
//  - the points' rules of are_short_numbers.
// `digits` is the digits' mask, ~(white | point | sign | mark), which the
// reader takes more cheaply from its own masks (the overload below makes it).
inline bool are_printf_form_numbers(std::uint64_t white, std::uint64_t point, std::uint64_t sign,
                                    std::uint64_t mark, std::uint64_t digits, std::uint64_t range)
{
    const std::uint64_t digit_or_point = digits | point;
    const std::uint64_t starts = ~white & (white << 1 | 1);
    const std::uint64_t after_mark = mark << 1;
    std::uint64_t faults = sign & ~(starts | after_mark);
    faults |= sign & ~(digit_or_point >> 1);
    faults |= mark & ~(digit_or_point << 1 & sign >> 1);
    faults |= after_mark & ~(digits >> 1 & digits >> 2);
    faults |= after_mark << 3 & ~white;
    faults |= point & ~(digits << 1 | digits >> 1);
    faults |= (digits + (point << 1)) & point;
    return (faults & range) == 0;
}

inline bool are_printf_form_numbers(std::uint64_t white, std::uint64_t point, std::uint64_t sign,
                                    std::uint64_t mark, std::uint64_t range)
{
    return are_printf_form_numbers(white, point, sign, mark, ~(white | point | sign | mark), range);
}

// The special case without signs and marks, which plain decimals take: a
// token with two points, or a lone point, is the only fault possible.
inline bool are_plain_decimals(std::uint64_t white, std::uint64_t point, std::uint64_t range)
{
    // The carry trick of are_short_numbers.
    const std::uint64_t digits = ~(white | point);
    const std::uint64_t second_points = (digits + (point << 1)) & point;
    const std::uint64_t lone_points = point & (white << 1 | 1) & white >> 1;
    return ((second_points | lone_points) & range) == 0;
}
