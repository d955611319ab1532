// The site's page (build/web/index.html): the live preview's page with the
// host run in the page itself (site/), no server at all. The transport is
// installed, then the panel is chosen, then the page itself starts.
import { siteTransport } from "./site/site_transport.js";
import * as calls from "./site/program.js";
import * as site from "./site/site_ui.js";
import * as preview from "./main.js";

// For the site's tests and benchmarks: the program and its transport.
window.tarvoSite = { program: calls.program, calls, transport: siteTransport, preview, site };
