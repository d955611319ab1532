# The live preview's room (gaugehost serve): its sources, the page built
# into the program, and the JSON library from Debian (nlohmann-json). The
# HTTP server is the room's own (serve/http_server.cpp, serve/http_request.cpp).
find_path(TARVO_NLOHMANN_ROOT nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# Only nlohmann's folder, not the rest of the host's /usr/include, reaches the
# compiler (the 32-bit build has its own system headers).
set(json_include ${CMAKE_CURRENT_BINARY_DIR}/json_include)
file(MAKE_DIRECTORY ${json_include})
file(CREATE_LINK ${TARVO_NLOHMANN_ROOT}/nlohmann ${json_include}/nlohmann SYMBOLIC)

# The page is a small web project of its own (serve/page/: markup, style and
# ES modules in their own files, with its lint and unit tests); its files are
# made into one document and built into the program, without npm.
set(page_dir ${CMAKE_CURRENT_SOURCE_DIR}/serve/page)
file(GLOB page_files CONFIGURE_DEPENDS ${page_dir}/*.html ${page_dir}/*.css ${page_dir}/*.js ${page_dir}/editor/*.js)
set(page ${CMAKE_CURRENT_BINARY_DIR}/page.html)
set(page_source ${CMAKE_CURRENT_BINARY_DIR}/serve_page.cpp)
add_custom_command(OUTPUT ${page_source}
  COMMAND ${CMAKE_COMMAND} -DDIR=${page_dir} -DOUTPUT=${page} -P ${CMAKE_SOURCE_DIR}/cmake/inline-page.cmake
  COMMAND ${CMAKE_COMMAND} -DINPUT=${page} -DOUTPUT=${page_source} -DSYMBOL=kPreviewPage
    -P ${CMAKE_SOURCE_DIR}/cmake/embed-file.cmake
  DEPENDS ${page_files} ${CMAKE_SOURCE_DIR}/cmake/inline-page.cmake ${CMAKE_SOURCE_DIR}/cmake/embed-file.cmake
  COMMENT "Building the preview page into the program")

# The room in two libraries: the session with its API and tiles, which use
# no sockets and no threads of their own (what the program built for the
# browser takes, web/), and the server around them. The page built in is a
# library of its own: a program that is itself on a page (TARVO_OWN_PREVIEW_PAGE)
# brings its own short answer for / in place of it.
add_library(gaugehost_preview_page STATIC ${page_source})
add_library(gaugehost_session STATIC
  serve/api.cpp serve/session.cpp serve/reloader.cpp serve/tiles.cpp
  serve/session_edit.cpp serve/edit_api.cpp serve/edit_ops.cpp serve/edit_history.cpp serve/gauge_catalog.cpp
  serve/json_body.cpp serve/http_request.cpp serve/devices.cpp)
target_include_directories(gaugehost_session PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${TARVO_FRAMEWORK_DIR})
target_include_directories(gaugehost_session SYSTEM PRIVATE ${json_include})
target_link_libraries(gaugehost_session PUBLIC gaugehost_scenario gaugehost_simlink
  $<$<NOT:$<BOOL:$<TARGET_PROPERTY:TARVO_OWN_PREVIEW_PAGE>>>:gaugehost_preview_page>)

tarvo_host_room(serve USES session SOURCES
  serve/http_server.cpp serve/session_loop.cpp serve/stream.cpp serve/access_key.cpp)
target_include_directories(gaugehost_serve SYSTEM PRIVATE ${json_include})
if(NOT WIN32 AND NOT EMSCRIPTEN)
  find_package(Threads REQUIRED)
  target_link_libraries(gaugehost_serve PUBLIC Threads::Threads)
endif()
