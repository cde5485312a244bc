# Fails when an include points against the layers: model ← history/tools/
# render/format ← prefs/io ← app ← ui ← main. A file of the core folders may
# include no ImGui, SDL or OpenGL header and nothing of the GUI library
# (app/, ui/, platform/gui/); nothing in app/ or platform/gui/ includes ui/,
# and nothing in platform/gui/ includes app/.
set(offenders "")

# Appends to `offenders` every include of `files` that matches `pattern`.
function(find_includes files pattern)
  set(found "")
  foreach(f IN LISTS files)
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]${pattern}")
    if(lines)
      list(APPEND found "${f}: ${lines}")
    endif()
  endforeach()
  set(offenders ${offenders} ${found} PARENT_SCOPE)
endfunction()

function(sources_of out)
  set(files "")
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE dir_files ${SOURCE_DIR}/src/${dir}/*.hpp ${SOURCE_DIR}/src/${dir}/*.cpp
         ${SOURCE_DIR}/src/${dir}/*.h)
    list(APPEND files ${dir_files})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

file(GLOB core_files ${SOURCE_DIR}/src/*.hpp ${SOURCE_DIR}/src/*.cpp)
list(FILTER core_files EXCLUDE REGEX ".*/main\\.cpp$")
sources_of(core_dir_files ${CORE_DIRS})
list(APPEND core_files ${core_dir_files})
find_includes("${core_files}" "(imgui|SDL|GL/|GLES|epoxy|glad|backends/imgui|app/|ui/|platform/gui/)")

sources_of(app_files app)
find_includes("${app_files}" "ui/")

sources_of(platform_gui_files platform/gui)
find_includes("${platform_gui_files}" "(app/|ui/)")

if(offenders)
  list(JOIN offenders "\n" msg)
  message(FATAL_ERROR "Includes against the layers (core, app, ui):\n${msg}")
endif()
list(LENGTH core_files core_count)
list(LENGTH app_files app_count)
list(LENGTH platform_gui_files gui_count)
message(STATUS "layering clean (${core_count} core, ${app_count} app, ${gui_count} platform/gui files)")
