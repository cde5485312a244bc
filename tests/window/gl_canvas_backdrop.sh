# The canvas's backdrop and page shadow, drawn without what an opaque
# upright page hides, give the pixels they gave drawn whole, and the
# window's clear the panels' background, the side panel's frame kept over
# it, on the software GL driver under Xvfb.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/gl_tests.sh"
under_xvfb "$@"

run_gl_tests 'CanvasBackdrop.*' "the backdrop left out under the page changed pixels" \
  CanvasBackdrop.LeavingOutWhatThePageHidesChangesNoPixel \
  CanvasBackdrop.TheClearGivesThePanelsBackgroundBytes \
  CanvasBackdrop.TheSidePanelKeepsItsFrameOverTheClear
echo "ok"
