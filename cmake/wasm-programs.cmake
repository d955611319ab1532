# The WebAssembly build's programs (included by host/CMakeLists.txt when
# building with emscripten). Both are main modules that load the gauge
# modules' side modules with dlopen, each module a file of its own.

# What every main module links with: dlopen of side modules, a heap that
# grows, a function table that grows (dlsym of a module's functions), and no
# threads (the page's static host may not send the headers that browser
# threads need). A main module of MAIN_MODULE=2 keeps only the C library's
# functions that it names: those the modules call are named here, and a test
# (wasm_module_imports) fails when a module imports another.
set(TARVO_WASM_MODULE_IMPORTS memset snprintf CACHE INTERNAL "The C library functions that the side modules call")
list(TRANSFORM TARVO_WASM_MODULE_IMPORTS PREPEND _ OUTPUT_VARIABLE module_import_exports)
set(TARVO_WASM_MAIN_LINK -sMAIN_MODULE=2 -sALLOW_MEMORY_GROWTH=1 -sALLOW_TABLE_GROWTH=1 -sFORCE_FILESYSTEM=1)

# The command line for node: build/wasm/gaugehost.js (+ gaugehost.wasm). It
# reads and writes node's own files (NODERAWFS), starts synchronously (node 18
# and later have a fetch that cannot read a file path), and returns main's
# exit status.
# A program of this tree that loads the modules: main module, and the C
# library functions the modules call kept.
list(JOIN module_import_exports "," cli_exports)
set(TARVO_WASM_MAIN_LINK_EXPORTS ${TARVO_WASM_MAIN_LINK} "-sEXPORTED_FUNCTIONS=_main,${cli_exports}"
  CACHE INTERNAL "How a program of the WebAssembly build that loads the modules is linked")
set(TARVO_WASM_NODE_LINK -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1
  --pre-js ${CMAKE_CURRENT_LIST_DIR}/../host/web/node-pre.js CACHE INTERNAL "How a program for node is linked")
set_target_properties(gaugehost PROPERTIES SUFFIX ".js")
target_link_options(gaugehost PRIVATE ${TARVO_WASM_MAIN_LINK_EXPORTS} ${TARVO_WASM_NODE_LINK})
set_property(TARGET gaugehost APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../host/web/node-pre.js)

# The page's program: build/wasm/page/gaugehost-page.js (+ .wasm), the rooms
# of a session without sockets and the C functions of host/web/page_api.h,
# exported by the names that header declares (read from it, so that the two
# cannot differ). Its source is host/web/page_api.cpp.
set(page_api_header ${CMAKE_SOURCE_DIR}/host/web/page_api.h)
set(page_api_source ${CMAKE_SOURCE_DIR}/host/web/page_api.cpp)
# The folder too: CMake looks again when page_api.cpp comes or goes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page_api_header} ${CMAKE_SOURCE_DIR}/host/web)
file(STRINGS ${page_api_header} page_api_lines REGEX "^[A-Za-z].*[ *](tarvo_page_[a-z_]+)\\(")
set(page_exports "")
foreach(line ${page_api_lines})
  string(REGEX MATCH "tarvo_page_[a-z_]+\\(" name "${line}")
  string(REPLACE "(" "" name "${name}")
  list(APPEND page_exports "_${name}")
endforeach()
list(APPEND page_exports _malloc _free ${module_import_exports})
list(JOIN page_exports "," page_exports_flag)
if(EXISTS ${page_api_source})
  # Without the live preview's page built in: the site is that page.
  add_executable(gaugehost_page ${page_api_source} ${CMAKE_SOURCE_DIR}/host/web/site_preview_page.cpp)
  set_target_properties(gaugehost_page PROPERTIES TARVO_OWN_PREVIEW_PAGE ON)
  target_link_libraries(gaugehost_page PRIVATE gaugehost_session)
  target_include_directories(gaugehost_page PRIVATE ${TARVO_VERSION_DIR} ${CMAKE_SOURCE_DIR}/host)
  set_target_properties(gaugehost_page PROPERTIES OUTPUT_NAME gaugehost-page SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/page)
  # A page loads it as a classic script that defines createTarvoPage(); the
  # page's own files live in memory (MEMFS), written there by the page.
  target_link_options(gaugehost_page PRIVATE ${TARVO_WASM_MAIN_LINK} -sENVIRONMENT=web -sMODULARIZE=1
    -sEXPORT_NAME=createTarvoPage "-sEXPORTED_FUNCTIONS=${page_exports_flag}"
    "-sEXPORTED_RUNTIME_METHODS=FS,ccall,cwrap,UTF8ToString,stringToUTF8,lengthBytesUTF8")
  set_property(TARGET gaugehost_page APPEND PROPERTY LINK_DEPENDS ${page_api_header})
  add_dependencies(gaugehost_page Tarvo5 tarvo1)
else()
  message(STATUS "host/web/page_api.cpp is not there yet: the page's program is not built")
endif()
