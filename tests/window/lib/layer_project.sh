# Steps of the scripts that work on the prepared layers project, sourced
# after common.sh and under_xvfb: the project copied into the home folder and
# listed as a recent project, the editor started traced in a window tall
# enough for the layers panel, and widgets found by their exact label.
mkdir -p "$CONFIG_DIR" "$STATE_DIR"
PROJECT=$HOME/layer_controls.json
cp "$(dirname "$0")/layer_controls_project.json" "$PROJECT"
echo "{\"lang\":\"en\",\"recent_projects\":[\"$PROJECT\"]}" > "$CONFIG_DIR/settings.json"
start_traced_editor
xdotool windowmove "$WIN" 0 0
xdotool windowsize "$WIN" 1100 1000

has() { awk -F'\t' -v l="$1" '$2 == l { f = 1 } END { exit !f }' "$TRACE" 2> /dev/null; }
point_at() {
  local r
  r=($(settled "$1"))
  xdotool mousemove --window "$WIN" $(((r[0] + r[2]) / 2)) $(((r[1] + r[3]) / 2))
  wait_idle
}
click() {
  point_at "$1"
  firm_click
  wait_idle
}
shot() { settled_shot "$SHOTS/$1" "$WIN"; }
