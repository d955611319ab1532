# The fuzz build's tarvo_add_module: each module's sources (the list in its
# own CMakeLists.txt) compiled with clang and the fuzzer's instrumentation,
# as an object library that the module's callback target links in, and as
# <name>.so that the host loads. A source that clang does not take yet is
# compiled with g++ instead: the gauge tables are data only (records and
# addresses), with no code to instrument.
include_guard(GLOBAL)
find_program(TARVO_GXX NAMES g++)

function(tarvo_clang_takes source result)
  string(MAKE_C_IDENTIFIER "TARVO_CLANG_TAKES_${source}" var)
  if(NOT DEFINED ${var})
    set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
    try_compile(${var} ${CMAKE_BINARY_DIR}/clang-takes/${var}
      SOURCES ${source}
      CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${TARVO_FRAMEWORK_DIR};${CMAKE_CURRENT_SOURCE_DIR}"
      CXX_STANDARD 20)
    set(${var} ${${var}} CACHE INTERNAL "")
    if(NOT ${var})
      message(STATUS "clang does not compile ${source} yet: built with g++ for the fuzz targets")
    endif()
  endif()
  set(${result} ${${var}} PARENT_SCOPE)
endfunction()

function(tarvo_add_module name)
  cmake_parse_arguments(MOD "" "DEF;RC" "SOURCES;LIBS" ${ARGN})
  set(clang_sources ${TARVO_FRAMEWORK_DIR}/module.cpp ${TARVO_FRAMEWORK_DIR}/native_platform.cpp)
  set(gcc_objects)
  foreach(source ${MOD_SOURCES})
    get_filename_component(source ${source} ABSOLUTE)
    tarvo_clang_takes(${source} takes)
    if(takes)
      list(APPEND clang_sources ${source})
    else()
      get_filename_component(stem ${source} NAME_WE)
      set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}-${stem}.gcc.o)
      add_custom_command(OUTPUT ${object}
        COMMAND ${TARVO_GXX} -std=c++20 -O1 -fPIC -fno-exceptions -fno-rtti -fvisibility=hidden
          -I${TARVO_FRAMEWORK_DIR} -I${CMAKE_CURRENT_SOURCE_DIR} -c ${source} -o ${object}
        DEPENDS ${source} ${TARVO_FRAMEWORK_DIR}/gauges.h
        COMMENT "g++ ${source}")
      list(APPEND gcc_objects ${object})
    endif()
  endforeach()
  add_library(${name}_code OBJECT ${clang_sources})
  target_include_directories(${name}_code PUBLIC ${TARVO_FRAMEWORK_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name}_code PRIVATE -fno-exceptions -fno-rtti)
  add_library(${name} SHARED $<TARGET_OBJECTS:${name}_code> ${gcc_objects})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so" OUTPUT_NAME ${name})
  target_link_options(${name} PRIVATE -Wl,--version-script=${TARVO_FRAMEWORK_DIR}/exports.map)
  set_property(GLOBAL APPEND PROPERTY TARVO_FUZZ_MODULES ${name})
  set_property(GLOBAL PROPERTY TARVO_FUZZ_MODULE_OBJECTS_${name} "${gcc_objects}")
endfunction()
