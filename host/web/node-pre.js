// Run before the command line's program starts under node (emcc --pre-js):
// the program sees node's environment ($TARVO_MODULE_DIR, $HOME, ...), which
// emscripten otherwise replaces with a few defaults of its own.
Module.preRun = (Module.preRun || []).concat([function () {
  Object.assign(ENV, process.env);
}]);
