# The Windows installer and the portable zip (make windows-package), both from a stripped copy of
# orvex.exe and the README staged in build-windows/package/orvex-<version>-windows-x64/:
#   orvex-<version>-setup.exe          NSIS (packaging/orvex.nsi): Program Files, the Start menu's
#                                      shortcut with its Ctrl+Alt+A hotkey, the uninstaller
#   orvex-<version>-windows-x64.zip    that folder as it is, to run from anywhere
# The version is project()'s.
if(NOT TARGET orvex)
  return()
endif()

find_program(ORVEX_MAKENSIS makensis)
if(NOT ORVEX_MAKENSIS)
  message(WARNING "makensis (Debian's nsis) not found: no windows-package target; run `make deps`")
  return()
endif()

set(ORVEX_PACKAGE_NAME orvex-${PROJECT_VERSION}-windows-x64)
set(ORVEX_PACKAGE_STAGE ${CMAKE_BINARY_DIR}/package/${ORVEX_PACKAGE_NAME})
set(ORVEX_SETUP ${CMAKE_BINARY_DIR}/orvex-${PROJECT_VERSION}-setup.exe)
set(ORVEX_PORTABLE_ZIP ${CMAKE_BINARY_DIR}/${ORVEX_PACKAGE_NAME}.zip)
# A Windows version resource has four numbers: 1.0.1 is 1.0.1.0.
set(ORVEX_FILE_VERSION ${PROJECT_VERSION_MAJOR})
foreach(part MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    string(APPEND ORVEX_FILE_VERSION ".0")
  else()
    string(APPEND ORVEX_FILE_VERSION ".${PROJECT_VERSION_${part}}")
  endif()
endforeach()

# The build's orvex.exe keeps its debugging information; what users get is stripped.
add_custom_command(
  OUTPUT ${ORVEX_PACKAGE_STAGE}/orvex.exe ${ORVEX_PACKAGE_STAGE}/README.md
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ORVEX_PACKAGE_STAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ORVEX_PACKAGE_STAGE}
  COMMAND ${CMAKE_STRIP} -o ${ORVEX_PACKAGE_STAGE}/orvex.exe $<TARGET_FILE:orvex>
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/README.md ${ORVEX_PACKAGE_STAGE}/README.md
  DEPENDS orvex ${CMAKE_SOURCE_DIR}/README.md
  COMMENT "Staging ${ORVEX_PACKAGE_NAME}"
  VERBATIM)

# The installer and the uninstaller show the program's icon, made of the artwork PNGs.
set(ORVEX_ICON_PNGS)
foreach(side 16 32 48 64 128 256)
  list(APPEND ORVEX_ICON_PNGS ${CMAKE_SOURCE_DIR}/assets/orvex_${side}.png)
endforeach()
set(ORVEX_SETUP_ICON ${CMAKE_BINARY_DIR}/package/orvex.ico)
add_custom_command(
  OUTPUT ${ORVEX_SETUP_ICON}
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/icon_from_pngs.sh ${ORVEX_SETUP_ICON} ${ORVEX_ICON_PNGS}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/icon_from_pngs.sh ${ORVEX_ICON_PNGS}
  VERBATIM)

add_custom_command(
  OUTPUT ${ORVEX_SETUP}
  COMMAND ${ORVEX_MAKENSIS} -V2 -INPUTCHARSET UTF8
    -DVERSION=${PROJECT_VERSION} -DFILE_VERSION=${ORVEX_FILE_VERSION}
    -DSTAGE=${ORVEX_PACKAGE_STAGE} -DICON=${ORVEX_SETUP_ICON} -DOUTFILE=${ORVEX_SETUP}
    ${CMAKE_CURRENT_LIST_DIR}/orvex.nsi
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/orvex.nsi ${ORVEX_PACKAGE_STAGE}/orvex.exe ${ORVEX_PACKAGE_STAGE}/README.md
    ${ORVEX_SETUP_ICON}
  COMMENT "Writing the installer orvex-${PROJECT_VERSION}-setup.exe"
  VERBATIM)

add_custom_command(
  OUTPUT ${ORVEX_PORTABLE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${ORVEX_PORTABLE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${ORVEX_PORTABLE_ZIP} --format=zip ${ORVEX_PACKAGE_NAME}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/package
  DEPENDS ${ORVEX_PACKAGE_STAGE}/orvex.exe ${ORVEX_PACKAGE_STAGE}/README.md
  COMMENT "Writing the portable ${ORVEX_PACKAGE_NAME}.zip"
  VERBATIM)

add_custom_target(windows-package DEPENDS ${ORVEX_SETUP} ${ORVEX_PORTABLE_ZIP})
