// Requests the preview's API must refuse, with the status and a piece of the
// message each gets. Every answer is JSON {"error": ...}; the server goes on.
export const badRequests = [
  // id                      method  path              body (a string goes out as it is)        status  message has
  ["not json",               "POST", "/api/pointer",   "{\"x\": 1,",                              400, "not JSON"],
  ["not an object",          "POST", "/api/set",       "[1, 2]",                                  400, "must be a JSON object"],
  ["empty body",             "POST", "/api/pause",     "",                                        400, "not JSON"],
  ["unknown field",          "POST", "/api/pointer",   { x: 1, y: 2, action: "press", z: 3 },     400, "unknown field 'z'"],
  ["missing field",          "POST", "/api/pointer",   { x: 1, action: "press" },                 400, "'y' is missing"],
  ["unknown action",         "POST", "/api/pointer",   { x: 1, y: 2, action: "jump" },            400, "'action' must be one of press, move, release"],
  ["x not whole",            "POST", "/api/pointer",   { x: 1.5, y: 2, action: "move" },          400, "'x' must be a whole number"],
  ["x out of range",         "POST", "/api/pointer",   { x: 1e6, y: 2, action: "move" },          400, "'x' must be from -100000 to 100000"],
  ["token zero",             "POST", "/api/set",       { token: 0, value: 1 },                    400, "'token' must be from 1"],
  ["token unknown name",     "POST", "/api/set",       { token: "no_such_variable", value: 1 },   400, "'token' must be a variable's token"],
  ["value not a number",     "POST", "/api/set",       { token: 14, value: "1" },                 400, "'value' must be a number"],
  ["failure key negative",   "POST", "/api/fail",      { key: -2, on: true },                     400, "'key' must be from 1"],
  ["on not a boolean",       "POST", "/api/fail",      { key: 20, on: 1 },                        400, "'on' must be true or false"],
  ["selection negative",     "POST", "/api/select",    { seq: -1 },                               400, "'seq' must be from 0"],
  ["event unknown name",     "POST", "/api/event",     { id: "no_such_event" },                   400, "'id' must be an event id"],
  ["event value too big",    "POST", "/api/event",     { id: 65751, value: 2147483648 },          400, "'value' must be from"],
  ["night null",             "POST", "/api/night",     { on: null },                              400, "'on' must be true or false"],
  ["step zero",              "POST", "/api/step",      { updates: 0 },                            400, "'updates' must be from 1 to 10000"],
  ["step too many",          "POST", "/api/step",      { updates: 10001 },                        400, "'updates' must be from 1 to 10000"],
  ["speed too fast",         "POST", "/api/speed",     { factor: 100 },                           400, "'factor' must be from 0.125 to 8"],
  ["window unknown",         "POST", "/api/window",    { ident: 4242, open: true },               400, "no window with ident 4242"],
  ["section unknown",        "POST", "/api/window",    { window: 7, open: true },                 400, "the panel has no [Window07]"],
  ["ident and section",      "POST", "/api/window",    { ident: 10001, window: 1, open: true },   400, "give 'ident' or 'window', not both"],
  ["screen half given",      "POST", "/api/screen",    { width: 1920, height: 0 },                400, "or 0 by 0 for the main panel's size"],
  ["screen too large",       "POST", "/api/screen",    { width: 16384, height: 16384 },           400, "at most 16777216 in all"],
  ["screen side too long",   "POST", "/api/screen",    { width: 20000, height: 10 },              400, "'width' must be from 0 to 16384"],
  ["since not a number",     "GET",  "/api/live?since=soon", undefined,                           400, "'since' must be a revision number"],
  ["unknown query",          "GET",  "/api/state?all=1", undefined,                               400, "unknown query parameter 'all'"],
  ["unknown path",           "GET",  "/api/nothing",   undefined,                                 404, "no such path: /api/nothing"],
  ["unknown page",           "GET",  "/index.php",     undefined,                                 404, "no such path"],
  ["wrong method",           "GET",  "/api/pointer",   undefined,                                 405, "this path takes POST"],
  ["post to a get path",     "POST", "/api/state",     {},                                        405, "this path takes GET"],
  ["not sent as json",       "POST", "/api/pause",     "{\"on\": true}",                          415, "application/json", "text/plain"],
  ["recording before one",   "GET",  "/api/recording.scn", undefined,                             409, "nothing is recorded yet"],
  ["seek without a flight",  "POST", "/api/seek",      { seconds: 3 },                            409, "no flight is replayed"],
  ["mark gauges not a list", "POST", "/api/mark",      { gauges: "SWland" },                      400, "'gauges' must be a list of texts"],
  // Bodies made to crash the host (nesting past the parser's stack, numbers beyond a double) or bury its message.
  ["nested 80000 deep",      "POST", "/api/set",       "[".repeat(80000) + "]".repeat(80000),     400, "nested deeper than 64 levels"],
  ["an edit nested deep",    "POST", "/api/edit",      `{"op":"set","value":${"[".repeat(80000)}${"]".repeat(80000)}}`, 400, "nested deeper than 64 levels"],
  ["a save nested deep",     "POST", "/api/save",      `{"force":${"{\"a\":".repeat(40000)}1${"}".repeat(40000)}}`, 400, "nested deeper than 64 levels"],
  ["1e400 in an edit",       "POST", "/api/edit",      '{"op":"move","section":"Window00","gauge":"gauge00","x":1e400,"y":0}', 400, "'x' is not a number: 1e400"],
  ["1e400 in a save",        "POST", "/api/save",      '{"force":1e400}',                         400, "'force' is not a number: 1e400"],
  ["1e400 in an undo",       "POST", "/api/undo",      '{"a":-1e400}',                            400, "'a' is not a number: -1e400"],
  ["1e400 in a revert",      "POST", "/api/revert",    '[1e400]',                                 400, "is not a number: 1e400"],
  ["nan for a value",        "POST", "/api/set",       '{"token":14,"value":nan}',                400, "not JSON"],
  ["a huge string value",    "POST", "/api/set",       { token: 14, value: "x".repeat(100000) },  400, "'value' must be a number, got \"xxx"],
  ["a huge unknown field",   "POST", "/api/redo",      { ["k".repeat(100000)]: 1 },               400, "unknown field 'kkk"],
  ["wrong types in an edit", "POST", "/api/edit",      { op: { a: [1, [2]] } },                   400, "'op' is missing"],
];

// Sends one row; resolves to { status, body }.
export async function send(url, [, method, path, body, , , contentType]) {
  const options = { method };
  if (body !== undefined) {
    options.body = typeof body === "string" ? body : JSON.stringify(body);
    options.headers = { "Content-Type": contentType ?? "application/json" };
  }
  const res = await fetch(new URL(path, url), options);
  const text = await res.text();
  let parsed = null;
  try { parsed = JSON.parse(text); } catch { /* left null: the test says so */ }
  return { status: res.status, body: parsed, text };
}
