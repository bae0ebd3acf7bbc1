// h(e), the part of the accurate arithmetic's general rule that carries the
// logarithm (accurate.cpp's error argument), with its first and second
// derivatives: the accurate records, the reduced problem and its enclosures
// all take it from here.
#pragma once

namespace model {

// h(e) = sum over k >= 1 of e^(2k) / ((2k - 1)(2k + 1)(2k + 3)) and h'(e) for
// |e| <= 1, as accurate.cpp uses it: the series for e^2 <= 1/4 (26 terms,
// tail below 2^-70), else the closed form
//   h = (e^2 + e^4) / 24 + (1 - e^2)^2 R / (8 e^3),  R = artanh e - e - e^3 / 3,
//   h' = (e + 2 e^3) / 12 + (1 - e^2) e / 8 - (1 - e^2)(e^2 + 3) R / (8 e^4),
// using R' = e^4 / (1 - e^2); at e^2 = 1, h = 1/12 and h' = e / 4. h is even
// and grows with |e|, h' is odd and grows with e. At an exact e both are
// within 2^-56 of their values (the closed form's worst case is near
// |e| = 1/2, where R loses a few bits to cancellation and h' multiplies it
// by 5; tests/vpscan/certify/certify-enclosures-test.cpp checks it against MPFR).
struct h_tp {
    long double h, dh;
};
h_tp h_of(long double e);

// h''(e) = sum over k >= 1 of 2k e^(2k - 2) / ((2k + 1)(2k + 3)), even, at least
// 2/15 and growing with |e|, infinite at e^2 = 1: the series for e^2 <= 1/4,
// else h'' = (3 - e^2) R / (2 e^5) - 1/6 (R as above), within
// 2^-54 + 2^-60 |h''| (R within 2^-60 near |e| = 1/2 times (3 - e^2) / (2 e^5) <= 44).
long double h_second_of(long double e);

}  // namespace model
