# The version and the commit a binary was built from, for `lumivale --version`, the recorder's
# first line and the runner's check of a recording made by another build. The header is written
# again at every build, but only changed (and so only recompiled) when the commit changes.
set(LUMIVALE_VERSION "1.0.0")
set(LUMIVALE_BUILD_INFO_DIR "${CMAKE_BINARY_DIR}/generated")
add_custom_target(lumivale_build_info_header
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DVERSION=${LUMIVALE_VERSION}
          -DOUT=${LUMIVALE_BUILD_INFO_DIR}/lumivale_build.h -P ${PROJECT_SOURCE_DIR}/cmake/WriteBuildInfo.cmake
  BYPRODUCTS ${LUMIVALE_BUILD_INFO_DIR}/lumivale_build.h
  COMMENT "" VERBATIM)
add_library(lumivale_build_info INTERFACE)
target_include_directories(lumivale_build_info INTERFACE ${LUMIVALE_BUILD_INFO_DIR})
add_dependencies(lumivale_build_info lumivale_build_info_header)
