// Numbers as the interface shows them.
#pragma once

#include <string>

namespace morv {

// `value` with exactly `decimals` digits after the point (none and no point
// for 0), rounded to the nearest with an exact tie going to the even digit,
// as the C library's "%.*f" does: 12.5 with no decimals reads "12". A value
// that is not a number reads "nan", infinities "inf" / "-inf".
std::string format_fixed(double value, int decimals);

}  // namespace morv
