// Numbers as the interface shows them.
#pragma once

#include <string>

namespace morv {

// `value` with exactly `decimals` digits after the point (none and no point
// for 0), rounded to the nearest with an exact tie going to the even digit,
// as the C library's "%.*f" does: 12.5 with no decimals reads "12". A value
// that is not a number reads "nan", infinities "inf" / "-inf".
std::string format_fixed(double value, int decimals);

// The shortest decimal that reads back as the same 32-bit `value`, in plain
// notation (never an exponent) and without ".0" for whole numbers: 250/255
// reads "0.98039216", 1280 reads "1280". Not-a-number reads "nan",
// infinities "inf" / "-inf".
std::string format_shortest(float value);

}  // namespace morv
