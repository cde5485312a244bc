#!/usr/bin/env python3
"""Changes one formula constant or rule at a time, rebuilds the tools test
binary, runs it and puts the file back: every change should make a test fail.

    python3 scripts/mutate_constants.py [--build build/release] [--only REGEX]
                                        [--tests-from REV]

--tests-from REV runs the same changes against the tests as they were at REV
(their files are put back afterwards), to compare before and after. Prints one
line per change and lists the changes that still pass; exits 1 if any does.
Not part of the test run: it rebuilds once per change.
"""
import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# (name, file, text, replacement): the text must occur exactly once.
F = "src/editing/filters.cpp"
E = "src/editing/filters_edges.cpp"
C = "src/editing/filters_canny.cpp"
W = "src/editing/spatial_warps.cpp"
S = "src/editing/shapes.cpp"
CHANGES = [
    ("saturate 1.4", F, "saturation(px, 1.4f,", "saturation(px, 1.3f,"),
    ("desaturate 0.6", F, "saturation(px, 0.6f,", "saturation(px, 0.7f,"),
    ("film grain amplitude 18", F, "* 18.0f * weight", "* 16.0f * weight"),
    ("film grain weight slope 2", F, "1.0f - 2.0f * std::fabs", "1.0f - 1.9f * std::fabs"),
    ("film grain weight centre 0.5", F, "l / 255.0f - 0.5f", "l / 255.0f - 0.45f"),
    ("film grain seed constant", F, "0x9E3779B97F4A7C15ull", "0x9E3779B97F4A7C17ull"),
    ("film grain shift 30", F, "(z >> 30)", "(z >> 29)"),
    ("film grain noise centre", F, "(u * 2.0f - 1.0f)", "(u * 2.0f - 0.9f)"),
    ("vintage desaturation 0.85", F, "saturation(px, 0.85f,", "saturation(px, 0.8f,"),
    ("vintage red 1.08", F, "p[0]) * 1.08f", "p[0]) * 1.1f"),
    ("vintage blue 0.9", F, "p[2]) * 0.9f", "p[2]) * 0.92f"),
    ("vintage vignette slope 0.5", F, "d * d * 0.5f, 0.5f", "d * d * 0.6f, 0.5f"),
    ("vintage vignette cap 0.5", F, "d * d * 0.5f, 0.5f", "d * d * 0.5f, 0.45f"),
    ("vintage pixel centre", F, "(i % w) + 0.5f - cx", "(i % w) - cx"),
    ("vintage reach floor 1", F, "cy * cy), 1.0f)", "cy * cy), 2.0f)"),
    ("comic threshold 220 down", E, "g[i] > 220.0f", "g[i] > 215.0f"),
    ("comic threshold 220 up", E, "g[i] > 220.0f", "g[i] > 225.0f"),
    ("comic threshold strict", E, "g[i] > 220.0f", "g[i] >= 216.0f"),
    ("comic levels 5", E, "* 5.0f) / 5.0f", "* 4.0f) / 4.0f"),
    ("oil painting tie keeps the earlier window", E, "score < best_score", "score <= best_score"),
    ("oil painting window order", E, "{{-3, -3}, {0, -3}, {-3, 0}, {0, 0}}",
     "{{-3, -3}, {-3, 0}, {0, -3}, {0, 0}}"),
    ("oil painting window size", E, "{{-3, -3}, {0, -3}, {-3, 0}, {0, 0}}",
     "{{-2, -2}, {0, -2}, {-2, 0}, {0, 0}}"),
    ("oil painting rounds the mean", E, "round_byte(best_mean[c])", "trunc_byte(best_mean[c])"),
    ("oil painting score weights", E, "var[2] + (var[0] + var[1])", "var[2] + (var[0] + 2 * var[1])"),
    ("watercolour smoothing 0.85", E, "smooth_all_pixels(px, w, h, 0.85f,",
     "smooth_all_pixels(px, w, h, 0.8f,"),
    ("watercolour saturation 1.15", E, "l) * 1.15f + l", "l) * 1.2f + l"),
    ("watercolour edge threshold 80", E, "g[i] > 80.0f", "g[i] > 90.0f"),
    ("watercolour darkening 1400", E, "g[i] / 1400.0f", "g[i] / 1300.0f"),
    ("watercolour darkening cap 0.35", E, "1400.0f, 0.35f", "1400.0f, 0.3f"),
    ("canny first diagonal", C, "kSteps[4] = {{1, 0}, {1, -1}, {0, 1}, {1, 1}}",
     "kSteps[4] = {{1, 0}, {1, 1}, {0, 1}, {1, 1}}"),
    ("canny second diagonal", C, "kSteps[4] = {{1, 0}, {1, -1}, {0, 1}, {1, 1}}",
     "kSteps[4] = {{1, 0}, {1, -1}, {0, 1}, {1, -1}}"),
    ("canny degrees factor", C, "atan2(gy, gx) * 57.29578f", "atan2(gy, gx) * 57.0f"),
    ("canny sector 22.5", C, "a >= 22.5f &&", "a >= 30.0f &&"),
    ("canny sector 67.5", C, "a < 67.5f) return 1;", "a < 60.0f) return 1;"),
    ("canny sector 112.5", C, "a >= 112.5f && a < 157.5f", "a >= 120.0f && a < 157.5f"),
    ("canny sector 157.5", C, "a >= 112.5f && a < 157.5f", "a >= 112.5f && a < 150.0f"),
    ("canny tie counts as maximum", C, "mag >= ahead &&", "mag > ahead &&"),
    ("canny smoothing divisor 9", C, "sum / 9.0f", "sum / 8.0f"),
    ("sphere profile", W, "1.0f - (1.0f - q) * a.amount", "1.0f - (1.1f - q) * a.amount"),
    ("sphere divides by k", W, "sx = f.cx + nx / k * f.reach", "sx = f.cx + nx * k * f.reach"),
    ("sphere zero guard up", W, "std::fabs(k) < 1e-6f", "std::fabs(k) < 1e-3f"),
    ("sphere zero guard down", W, "std::fabs(k) < 1e-6f", "std::fabs(k) < 1e-7f"),
    ("halftone dot radius sqrt2/2", W, "cell * 0.70710677f", "cell * 0.75f"),
    ("halftone cell centre 0.5", W, "const float cu = (std::floor(u / cell) + 0.5f) * cell",
     "const float cu = (std::floor(u / cell) + 0.4f) * cell"),
    ("halftone turned grid", W, "v = -s * pxc + c * py", "v = s * pxc + c * py"),
    ("halftone inks inside the dot", W, "d <= radius ? 0 : 255", "d <= radius * 0.98f ? 0 : 255"),
    ("heart 13 cos t", S, "-(13.0f * std::cos(t)", "-(12.0f * std::cos(t)"),
    ("heart 5 cos 2t", S, "5.0f * std::cos(2.0f * t)", "4.0f * std::cos(2.0f * t)"),
    ("heart 2 cos 3t", S, "2.0f * std::cos(3.0f * t)", "3.0f * std::cos(3.0f * t)"),
    ("heart scale 17", S, "16.0f * s * s * s / 17.0f", "16.0f * s * s * s / 16.0f"),
    ("heart samples 48", S, "static_cast<float>(i) / 48.0f", "static_cast<float>(i) / 47.0f"),
    ("speech bubble radius 0.22", S, "polar(0.22f, a)", "polar(0.2f, a)"),
    ("speech bubble lower corners", S, "{{0.78f, 0.33f}, 0.0f, half_pi}",
     "{{0.78f, 0.35f}, 0.0f, half_pi}"),
    ("speech bubble tail tip", S, "{-0.55f, 1.0f}", "{-0.5f, 1.0f}"),
    ("speech bubble corner steps", S, "static_cast<float>(j) / 6.0f", "static_cast<float>(j) / 7.0f"),
    ("badge inner radius 0.88", S, "rosette(32, 0.88f)", "rosette(32, 0.85f)"),
    ("badge and sun start at the top", S, "static_cast<float>(count) * kTwoPiF - kPiF / 2.0f",
     "static_cast<float>(count) * kTwoPiF - kPiF / 2.1f"),
    ("sun inner radius 0.55", S, "rosette(24, 0.55f)", "rosette(24, 0.5f)"),
    ("sun and badge outer radius 1", S, "polar(i % 2 == 0 ? 1.0f : inner, a)",
     "polar(i % 2 == 0 ? 0.98f : inner, a)"),
]

TEST_FILES = ["tests/editing/filters_test.cpp", "tests/editing/spatial_adjustments_test.cpp",
              "tests/editing/shapes_test.cpp", "tests/editing/pixel_reference.hpp"]


def run(cmd, **kw):
    return subprocess.run(cmd, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, **kw)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build/release")
    ap.add_argument("--only", default="", help="a regular expression of the names to run")
    ap.add_argument("--tests-from", default="")
    args = ap.parse_args()
    env = dict(os.environ, CCACHE_BASEDIR=ROOT, CCACHE_NOHASHDIR="1")
    build = ["cmake", "--build", args.build, "-j3", "--target", "test_tools"]
    binary = os.path.join(ROOT, args.build, "test_tools")

    saved_tests = {}
    if args.tests_from:
        for path in TEST_FILES:
            with open(os.path.join(ROOT, path), "rb") as f:
                saved_tests[path] = f.read()
            old = run(["git", "show", f"{args.tests_from}:{path}"])
            if old.returncode != 0:
                sys.exit(f"cannot read {path} at {args.tests_from}")
            with open(os.path.join(ROOT, path), "w") as f:
                f.write(old.stdout)

    survivors, failures = [], []
    try:
        if run(build, env=env).returncode != 0 or run([binary]).returncode != 0:
            sys.exit("the unchanged tree does not build or its tests fail")
        for name, path, text, replacement in CHANGES:
            if args.only and not re.search(args.only, name):
                continue
            full = os.path.join(ROOT, path)
            with open(full) as f:
                original = f.read()
            if original.count(text) != 1:
                failures.append(name)
                print(f"?? {name}: text found {original.count(text)} times in {path}", flush=True)
                continue
            try:
                with open(full, "w") as f:
                    f.write(original.replace(text, replacement))
                if run(build, env=env).returncode != 0:
                    print(f"-- {name}: does not build", flush=True)
                    failures.append(name)
                    continue
                passed = run([binary], timeout=600).returncode == 0
                print(f"{'PASSES' if passed else 'caught'}  {name}", flush=True)
                if passed:
                    survivors.append(name)
            finally:
                with open(full, "w") as f:
                    f.write(original)
    finally:
        for path, data in saved_tests.items():
            with open(os.path.join(ROOT, path), "wb") as f:
                f.write(data)
        run(build, env=env)

    print(f"\n{len(survivors)} change(s) still pass:" if survivors else "\nevery change is caught")
    for name in survivors:
        print(f"  {name}")
    if failures:
        print("not applied: " + ", ".join(failures))
    return 1 if survivors or failures else 0


if __name__ == "__main__":
    sys.exit(main())
