# WebAssembly build with Debian's emscripten: the host's command line for node
# (gaugehost.js), the page's program (page/gaugehost-page.js) and the two
# modules as side modules (Tarvo5.wasm, tarvo1.wasm), each a file of its own.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
# emcc's JavaScript optimiser, run at link time, needs acorn (Debian's
# node-acorn), which Debian installs outside node's own search path.
set(TARVO_NODE_MODULES /usr/share/nodejs CACHE PATH "Folder holding the acorn package that emcc's optimiser loads")
set(ENV{NODE_PATH} ${TARVO_NODE_MODULES})
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${TARVO_NODE_MODULES})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${TARVO_NODE_MODULES})
# binaryen's tool that leaves a side module only the exports it names.
find_program(TARVO_WASM_METADCE wasm-metadce REQUIRED)
# Programs of this tree (tests, tools) run under node.
find_program(TARVO_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TARVO_NODE})
