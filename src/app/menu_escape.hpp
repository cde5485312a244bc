// Escape for the toolkit's menus and popups. The toolkit closes them on
// Escape only with its keyboard navigation on, which would also take the
// arrow keys and Tab from the canvas: so the editor closes them itself.
#pragma once


namespace morv {

// Closes the outermost open menu with the submenus it opened or, when no
// menu is open, the topmost popup; never a modal question, which answers
// Escape itself. True when something was closed: the Escape is then used up.
// Called after the toolkit's new frame, before any window is drawn.
bool close_menu_or_popup_on_escape();

// Asks the floating window drawn in front (a window with a close button,
// the template chooser included) to close, as its close button would; false
// when none is shown. The window's owner reads the request with
// escape_closes_this_window right after its Begin, in the same frame.
// Called after the toolkit's new frame, before any window is drawn.
bool close_front_window_on_escape();
// Whether an Escape asked the current window to close; the request is
// used up by the asking.
bool escape_closes_this_window();

}  // namespace morv
