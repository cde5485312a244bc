// The one form of a status that joins what was asked to why it failed or
// what it gave: "LABEL : DETAIL", with the French spacing in both languages.
#pragma once

#include <string>
#include <string_view>

namespace morv {

std::string labelled(std::string_view label, std::string_view detail);

// "mémoire insuffisante" / "out of memory", the cause every command and job
// gives when an allocation failed.
std::string out_of_memory_text();

}  // namespace morv
