# The Windows program's resources (orvex.rc.in): the manifest, the icon made of the artwork PNGs
# in assets/ and the version, all configured from this project's files.
function(orvex_win32_resources target)
  set(dir ${CMAKE_SOURCE_DIR}/platform/win32)
  set(out ${CMAKE_BINARY_DIR}/generated/platform/win32)
  # The fourth part of a Windows version is the build; the project has three.
  set(ORVEX_VERSION_DOTS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(ORVEX_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(ORVEX_MANIFEST ${out}/orvex.manifest)
  configure_file(${dir}/orvex.manifest.in ${ORVEX_MANIFEST} @ONLY)

  set(entries "")
  set(images "")
  set(id 101)  # ORVEX_ICON_IMAGE_FIRST
  set(count 0)
  foreach(side 16 32 48 64 128 256)
    set(png ${CMAKE_SOURCE_DIR}/assets/orvex_${side}.png)
    file(SIZE ${png} bytes)
    math(EXPR byteSide "${side} % 256")  # a side of 256 is written as 0
    math(EXPR sides "${byteSide} + ${byteSide} * 256" OUTPUT_FORMAT HEXADECIMAL)
    list(APPEND entries "  ${sides}, 0, 1, 32, ${bytes}L, ${id}")
    string(APPEND images "${id} 3 \"${png}\"\n")
    math(EXPR id "${id} + 1")
    math(EXPR count "${count} + 1")
    # A redrawn PNG (make assets) changes its byte count: the resource file is made again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${png})
  endforeach()
  set(ORVEX_ICON_COUNT ${count})
  list(JOIN entries ",\n" ORVEX_ICON_ENTRIES)
  set(ORVEX_ICON_IMAGES "${images}")
  configure_file(${dir}/orvex.rc.in ${out}/orvex.rc @ONLY)
  target_sources(${target} PRIVATE ${out}/orvex.rc)
  set_property(SOURCE ${out}/orvex.rc APPEND PROPERTY OBJECT_DEPENDS ${ORVEX_MANIFEST} ${dir}/resources.h)
  set_property(SOURCE ${out}/orvex.rc APPEND PROPERTY INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR})
endfunction()
