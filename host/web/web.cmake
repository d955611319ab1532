# The static site (build/web, made by the `site` target of the WebAssembly
# build; ./build.sh packages it as build/dist/tarvo-VERSION-web.zip): the
# preview's page run on the page's program, with the data it reads into its
# in-memory files. See host/web/make-site.cmake and docs/web.md.
set(TARVO_SITE_DIR ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "Where the site is made")

# The fonts the host draws with, at the paths where it looks for them (its
# program's folder is / in the page): the digits' face and the labels' face.
find_file(TARVO_SITE_DIGITS_FONT DSEG7Classic-Regular.ttf PATHS /usr/share/fonts/truetype/dseg REQUIRED NO_CMAKE_FIND_ROOT_PATH)
find_file(TARVO_SITE_LABEL_FONT DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu REQUIRED NO_CMAKE_FIND_ROOT_PATH)

set(site_panel ${CMAKE_SOURCE_DIR}/panels/tarvo)
set(site_data
  "Tarvo5.wasm=$<TARGET_FILE:Tarvo5>" "tarvo1.wasm=$<TARGET_FILE:tarvo1>"
  "fonts/DSEG7Classic-Regular.ttf=${TARVO_SITE_DIGITS_FONT}" "fonts/DejaVuSans.ttf=${TARVO_SITE_LABEL_FONT}"
  "site/panels/tarvo/panel.cfg=${site_panel}/panel.cfg"
  "site/panels/tarvo/panel_main.bmp=${site_panel}/panel_main.bmp"
  "site/panels/tarvo/panel_sub.bmp=${site_panel}/panel_sub.bmp"
  "site/gauges/Tarvo5.gau=${TARVO_WIN32_DIR}/Tarvo5.gau" "site/gauges/tarvo1.gau=${TARVO_WIN32_DIR}/tarvo1.gau")
# The fonts' licences, beside the site (the copyright files of their Debian packages).
set(site_beside "fonts/fonts-dseg-copyright.txt=/usr/share/doc/fonts-dseg/copyright"
  "fonts/fonts-dejavu-core-copyright.txt=/usr/share/doc/fonts-dejavu-core/copyright")
list(JOIN site_beside "|" site_beside)
# The lists go to the script with | between their items (a ; would part the command's arguments).
list(JOIN site_data "|" site_data)
set(page_dir ${CMAKE_SOURCE_DIR}/host/serve/page)
file(GLOB site_page_files CONFIGURE_DEPENDS ${page_dir}/*.html ${page_dir}/*.css ${page_dir}/*.js
  ${page_dir}/editor/*.js ${page_dir}/site/*.js)
set(site_stamp ${CMAKE_BINARY_DIR}/site.stamp)
add_custom_command(OUTPUT ${site_stamp}
  COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${page_dir} -DSTAGE=${CMAKE_BINARY_DIR}/site-stage -DOUTPUT=${TARVO_SITE_DIR}
    "-DPROGRAM=$<TARGET_FILE:gaugehost_page>|$<TARGET_FILE_DIR:gaugehost_page>/gaugehost-page.wasm"
    "-DDATA=${site_data}" "-DBESIDE=${site_beside}" -DPANEL=site/panels/tarvo/panel.cfg -DGAUGES=site/gauges
    -P ${CMAKE_CURRENT_LIST_DIR}/make-site.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${site_stamp}
  DEPENDS gaugehost_page Tarvo5 tarvo1 ${site_page_files} ${CMAKE_CURRENT_LIST_DIR}/make-site.cmake
    ${CMAKE_SOURCE_DIR}/cmake/inline-page.cmake ${site_panel}/panel.cfg ${site_panel}/panel_main.bmp
    ${site_panel}/panel_sub.bmp ${TARVO_WIN32_DIR}/Tarvo5.gau ${TARVO_WIN32_DIR}/tarvo1.gau
  COMMENT "Making the site (${TARVO_SITE_DIR})" VERBATIM)
add_custom_target(site ALL DEPENDS ${site_stamp})
