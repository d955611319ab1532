# Makes the preview's one page out of its files: index.html with every style
# sheet and script that it links written into it, so the program serves a
# single document.
#   cmake -DDIR=host/serve/page -DOUTPUT=page.html -P inline-page.cmake
file(READ "${DIR}/index.html" page)
string(REGEX MATCHALL "<link rel=\"stylesheet\" href=\"[a-z0-9_-]+\\.css\">" styles "${page}")
string(REGEX MATCHALL "<script src=\"[a-z0-9_-]+\\.js\"></script>" scripts "${page}")
if(NOT styles OR NOT scripts)
  message(FATAL_ERROR "${DIR}/index.html links no style sheet or no script")
endif()
foreach(link ${styles})
  string(REGEX REPLACE ".*href=\"([^\"]+)\".*" "\\1" name "${link}")
  file(READ "${DIR}/${name}" text)
  string(REPLACE "${link}" "<style>\n${text}</style>" page "${page}")
endforeach()
foreach(link ${scripts})
  string(REGEX REPLACE ".*src=\"([^\"]+)\".*" "\\1" name "${link}")
  file(READ "${DIR}/${name}" text)
  string(REPLACE "${link}" "<script>\n${text}</script>" page "${page}")
endforeach()
file(WRITE "${OUTPUT}.new" "${page}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
