# The Windows program's resources, in one place: the icon, the version and the manifest (from
# packaging/windows/), and the GUI subsystem. The top CMakeLists.txt includes this file when it
# builds for Windows.
#
#   billiards_windows_resources(TARGET)
#
# gives the executable TARGET:
#   - the icon (.ico with 16, 20, 24, 32, 40, 48, 64 and 256 pixels), drawn at build time by
#     write_ico (src/app) from the same drawing as the Linux icons, run under Wine like every
#     built program; a target without write_ico (the Windows build before it has its window) gets
#     no icon;
#   - a version resource: name, this project's version, the copyright line of LICENSE;
#   - the application manifest (DPI awareness, Windows 10 and 11, UTF-8, common controls 6);
#   - the GUI subsystem: no console window opens with it, and it has no standard output.
# The icon's path is in the global property BILLIARDS_WINDOWS_ICON once it is made, for the
# installer.

enable_language(RC)

set(BILLIARDS_WINDOWS_ICON_SIZES 16 20 24 32 40 48 64 256)

function(billiards_windows_resources target)
  set(dir ${CMAKE_BINARY_DIR}/windows-resources)
  file(MAKE_DIRECTORY ${dir})

  # The copyright line exactly as LICENSE has it: one source for the fact.
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE copyright REGEX "^Copyright " LIMIT_COUNT 1)
  if(NOT copyright)
    message(FATAL_ERROR "LICENSE has no Copyright line for the version resource")
  endif()
  string(REPLACE "\"" "\"\"" BILLIARDS_RC_COPYRIGHT "${copyright}")
  # The publisher: the holder named on that line.
  string(REGEX REPLACE "^Copyright \\([cC]\\) [0-9, -]+ " "" BILLIARDS_RC_COMPANY "${copyright}")

  # Windows' versions have four numbers; CMake's may have fewer.
  set(parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH}
      ${PROJECT_VERSION_TWEAK})
  set(numbers)
  foreach(part IN LISTS parts)
    if(part STREQUAL "")
      set(part 0)
    endif()
    list(APPEND numbers ${part})
  endforeach()
  list(JOIN numbers "," BILLIARDS_RC_VERSION_COMMAS)
  list(JOIN numbers "." BILLIARDS_RC_VERSION_DOTS)
  set(BILLIARDS_RC_NAME ${PROJECT_NAME})
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  set(BILLIARDS_RC_FILE_NAME ${output_name}.exe)

  set(BILLIARDS_RC_MANIFEST ${dir}/billiards.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/billiards.manifest.in
                 ${BILLIARDS_RC_MANIFEST} @ONLY)

  set(rc ${dir}/${target}.rc)
  set(depends ${BILLIARDS_RC_MANIFEST})
  if(TARGET write_ico)
    set(icon ${dir}/billiards.ico)
    if(NOT TARGET windows_icon)
      add_custom_command(
        OUTPUT ${icon}
        COMMAND write_ico ${icon} ${BILLIARDS_WINDOWS_ICON_SIZES}
        DEPENDS write_ico
        COMMENT "Drawing the Windows icon")
      add_custom_target(windows_icon DEPENDS ${icon})
      set_property(GLOBAL PROPERTY BILLIARDS_WINDOWS_ICON ${icon})
    endif()
    add_dependencies(${target} windows_icon)
    list(APPEND depends ${icon})
    set(BILLIARDS_RC_ICON_LINE "MAINICON ICON \"${icon}\"")
  else()
    set(BILLIARDS_RC_ICON_LINE "// no icon: this build has no icon writer (write_ico)")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/billiards.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${depends}")

  # The GUI subsystem (-mwindows): Windows opens no console for the program.
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
endfunction()
