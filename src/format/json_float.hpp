// The stored form of floats: the shortest decimal digits that read back to the
// same value at the field's own width, laid out plainly or in scientific
// notation by the exponent. Every float of every stored file goes through here.
#pragma once

#include <string>

namespace morv {

// A non-finite value is written as "0.0": a null would make the file unreadable
// (readers refuse null for every float), so one stray NaN cannot lose a project.
void append_json_f32(std::string& out, float value);
void append_json_f64(std::string& out, double value);

std::string json_f32(float value);
std::string json_f64(double value);

}  // namespace morv
