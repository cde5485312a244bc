// The tool options bar: the settings of the current tool in one wrapping row
// under the tool strip. Measure shows its read-out, Text its text options,
// Select its shape, wand, element-command and named-selection controls,
// every other tool its size and own options followed by the colour and
// stroke controls.
#pragma once

#include <string>

namespace morv {

class App;
struct PointSpan;

// Once per frame, inside the top area, at the start of a line.
void tool_options_bar(App& app);
// What the top area runs: tool_options_bar with the App.
void run_tool_options_closure(App& app);

}  // namespace morv
