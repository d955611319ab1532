# Makes the preview's one page out of its files: index.html with every style
# sheet it links written into it, and its one module script (main.js) with
# every module it imports, joined into one module script, so the program
# serves a single document that needs nothing else.
#   cmake -DDIR=host/serve/page -DOUTPUT=page.html -P inline-page.cmake
#
# Each module becomes a function run once, in the order the imports give
# (a module before those that import it); what it exports is what the
# function answers, and an import takes those names from it. The joiner
# takes the forms the page is written in and stops at any other:
#   import { a, b as c } from "./module.js";   import * as m from "../m.js";
#   (the names of an import may take several lines)
#   export function f / export async function f / export const x / export class C
# (no `export let`: a module's state is an object it exports, not a binding
# that changes; no cycles among the imports).
cmake_policy(VERSION 3.25)
file(READ "${DIR}/index.html" page)
string(REGEX MATCHALL "<link rel=\"stylesheet\" href=\"[a-z0-9_-]+\\.css\">" styles "${page}")
string(REGEX MATCHALL "<script type=\"module\" src=\"[a-z0-9_-]+\\.js\"></script>" scripts "${page}")
list(LENGTH scripts script_count)
if(NOT styles OR NOT script_count EQUAL 1)
  message(FATAL_ERROR "${DIR}/index.html links no style sheet, or not one module script")
endif()
foreach(link ${styles})
  string(REGEX REPLACE ".*href=\"([^\"]+)\".*" "\\1" name "${link}")
  file(READ "${DIR}/${name}" text)
  string(REPLACE "${link}" "<style>\n${text}</style>" page "${page}")
endforeach()

# JavaScript's semicolons stand in for CMake's list separator while a module
# is taken apart; they come back once the bundle is whole.
set(semi "@PAGE_SEMICOLON@")
set(name_re "[A-Za-z_$][A-Za-z0-9_$]*")
set_property(GLOBAL PROPERTY page_done "")
set_property(GLOBAL PROPERTY page_open "")
set_property(GLOBAL PROPERTY page_bundle "")

function(page_variable rel out)
  string(REGEX REPLACE "[^A-Za-z0-9]" "_" v "page_${rel}")
  set(${out} ${v} PARENT_SCOPE)
endfunction()

function(page_module rel)
  get_property(done GLOBAL PROPERTY page_done)
  if(rel IN_LIST done)
    return()
  endif()
  get_property(open GLOBAL PROPERTY page_open)
  if(rel IN_LIST open)
    message(FATAL_ERROR "${DIR}: the imports of ${rel} go round in a circle")
  endif()
  set_property(GLOBAL APPEND PROPERTY page_open "${rel}")
  if(NOT EXISTS "${DIR}/${rel}")
    message(FATAL_ERROR "${DIR}: no module ${rel}")
  endif()
  file(READ "${DIR}/${rel}" text)
  string(FIND "${text}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${DIR}/${rel} holds </script, which would end the page's script")
  endif()
  string(REPLACE ";" "${semi}" text "\n${text}")
  get_filename_component(folder "${rel}" DIRECTORY)

  string(REGEX MATCHALL "\nimport [^@]*${semi}" imports "${text}")
  foreach(line IN LISTS imports)
    if(NOT line MATCHES "^\nimport (\\{[^}]*\\}|\\* as (${name_re}))[ \n]+from \"(\\.\\.?/[a-z0-9_/.-]+\\.js)\"${semi}$")
      message(FATAL_ERROR "${DIR}/${rel}: an import the page's joiner does not take:${line}")
    endif()
    set(names "${CMAKE_MATCH_1}")
    set(namespace "${CMAKE_MATCH_2}")
    if(folder)
      set(target "${folder}/${CMAKE_MATCH_3}")
    else()
      set(target "${CMAKE_MATCH_3}")
    endif()
    cmake_path(SET target NORMALIZE "${target}")
    page_module("${target}")
    page_variable("${target}" from)
    if(namespace)
      set(binding "const ${namespace} = ${from}${semi}")
    else()
      string(REGEX REPLACE "[ \n]+" " " names "${names}")
      string(REGEX REPLACE " as " ": " names "${names}")
      set(binding "const ${names} = ${from}${semi}")
    endif()
    string(REPLACE "${line}" "\n${binding}" text "${text}")
  endforeach()

  string(REGEX MATCHALL "\nexport [^\n]*" export_lines "${text}")
  set(exported "")
  foreach(line IN LISTS export_lines)
    if(NOT line MATCHES "^\nexport (async function|function|const|class) (${name_re})")
      message(FATAL_ERROR "${DIR}/${rel}: an export the page's joiner does not take:${line}")
    endif()
    list(APPEND exported "${CMAKE_MATCH_2}")
  endforeach()
  string(REPLACE "\nexport " "\n" text "${text}")
  list(JOIN exported ", " exported)

  page_variable("${rel}" variable)
  set_property(GLOBAL APPEND_STRING PROPERTY page_bundle
    "// ${rel}\nconst ${variable} = (() => {${text}\nreturn { ${exported} }${semi}\n})()${semi}\n")
  set_property(GLOBAL APPEND PROPERTY page_done "${rel}")
endfunction()

string(REGEX REPLACE ".*src=\"([^\"]+)\".*" "\\1" main "${scripts}")
page_module("${main}")
get_property(bundle GLOBAL PROPERTY page_bundle)
string(REPLACE "${semi}" ";" bundle "${bundle}")
string(REPLACE "${scripts}" "<script type=\"module\">\n${bundle}</script>" page "${page}")

file(WRITE "${OUTPUT}.new" "${page}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
