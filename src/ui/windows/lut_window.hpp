// The LUT window's body: import a .cube table, choose the intensity and
// apply it to the selected images.
#pragma once

namespace morv {

class App;

void lut_window(App& app);

}  // namespace morv
