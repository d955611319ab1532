# Makes the static site (build/web): the preview's page with the site's
# entry (page/site.js: the host run in the page), joined into one document
# as the program's page is; the program built for the browser; and the data
# it reads into its in-memory files, listed in data/files.json.
#   cmake -DPAGE_DIR=host/serve/page -DSTAGE=DIR -DOUTPUT=build/web
#         -DPROGRAM="gaugehost-page.js|gaugehost-page.wasm" -DDATA="dest=source|..."
#         -DPANEL=site/panels/tarvo/panel.cfg -DGAUGES=site/gauges -P make-site.cmake
#         [-DBESIDE="dest=source|..."]
# DATA: each file at its path under data/, the path it takes in the
# program's files. PANEL and GAUGES are such paths: the panel opened first,
# and the folder of the site's modules.
cmake_policy(VERSION 3.25)
string(REPLACE "|" ";" PROGRAM "${PROGRAM}")
string(REPLACE "|" ";" DATA "${DATA}")
string(REPLACE "|" ";" BESIDE "${BESIDE}")
file(REMOVE_RECURSE "${STAGE}" "${OUTPUT}.new")
file(COPY "${PAGE_DIR}/" DESTINATION "${STAGE}" PATTERN node_modules EXCLUDE PATTERN test EXCLUDE)
file(READ "${PAGE_DIR}/index.html" page)
set(entry "<script type=\"module\" src=\"main.js\"></script>")
string(FIND "${page}" "${entry}" at)
if(at LESS 0)
  message(FATAL_ERROR "${PAGE_DIR}/index.html does not start main.js as the site expects")
endif()
string(REPLACE "${entry}" "<script type=\"module\" src=\"site.js\"></script>" page "${page}")
# No icon to ask the host for: every request is for a file the site has.
string(REPLACE "<title>gaugehost preview</title>" "<title>Tarvo panel</title>\n<link rel=\"icon\" href=\"data:,\">" page "${page}")
file(WRITE "${STAGE}/index.html" "${page}")
execute_process(COMMAND ${CMAKE_COMMAND} -DDIR=${STAGE} -DOUTPUT=${OUTPUT}.new/index.html
  -P ${CMAKE_CURRENT_LIST_DIR}/../../cmake/inline-page.cmake RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the site's page did not join")
endif()
foreach(f ${PROGRAM})
  file(COPY "${f}" DESTINATION "${OUTPUT}.new")
endforeach()
set(listed "")
foreach(d ${DATA})
  string(REGEX REPLACE "=.*" "" dest "${d}")
  string(REGEX REPLACE "^[^=]*=" "" source "${d}")
  configure_file("${source}" "${OUTPUT}.new/data/${dest}" COPYONLY)
  list(APPEND listed "\"${dest}\"")
endforeach()
# Files beside the site that the page does not read (the fonts' licences).
foreach(d ${BESIDE})
  string(REGEX REPLACE "=.*" "" dest "${d}")
  string(REGEX REPLACE "^[^=]*=" "" source "${d}")
  configure_file("${source}" "${OUTPUT}.new/${dest}" COPYONLY)
endforeach()
list(JOIN listed ", " listed)
file(WRITE "${OUTPUT}.new/data/files.json"
  "{\"panel\": \"${PANEL}\", \"gauges\": \"${GAUGES}\", \"files\": [${listed}]}\n")
# The new site in place of the old one at once.
file(REMOVE_RECURSE "${OUTPUT}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
