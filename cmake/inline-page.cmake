# Makes the preview's one page out of its files: index.html with the style
# sheet and the script that it links written into it, so the program serves
# a single document.
#   cmake -DDIR=host/serve/page -DOUTPUT=page.html -P inline-page.cmake
file(READ "${DIR}/index.html" page)
file(READ "${DIR}/style.css" style)
file(READ "${DIR}/app.js" script)
set(style_link "<link rel=\"stylesheet\" href=\"style.css\">")
set(script_link "<script src=\"app.js\"></script>")
foreach(link style_link script_link)
  string(FIND "${page}" "${${link}}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${DIR}/index.html does not hold ${${link}}")
  endif()
endforeach()
string(REPLACE "${style_link}" "<style>\n${style}</style>" page "${page}")
string(REPLACE "${script_link}" "<script>\n${script}</script>" page "${page}")
file(WRITE "${OUTPUT}.new" "${page}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
