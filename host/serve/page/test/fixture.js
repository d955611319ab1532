// A small layout as GET /api/layout gives it: the main panel (1600 x 1000
// units drawn 800 x 500 pixels), a closed window of its own units over its
// right side, and a section of the virtual cockpit. Gauges' boxes are in
// their window's pixels.
import { E } from "../editor/model.js";

export function layout() {
  return {
    serial: 3, generation: 1, file: { path: "/panels/x/panel.cfg" },
    windows: [
      { section: "Window00", label: "[Window00]", vcockpit: false, index: 0, title: "Main", ident: 0, visible: true,
        keys: { file: "main.bmp", Size_MM: "1600,1000" }, box: [0, 0, 800, 500], pixels: [800, 500], scale: [0.5, 0.5] },
      { section: "Window01", label: "[Window01]", vcockpit: false, index: 1, title: "Radio", ident: 10, visible: false,
        keys: {}, box: [600, 100, 200, 150], pixels: [200, 150], scale: [1, 1] },
      { section: "VCockpit01", label: "[VCockpit01]", vcockpit: true, index: 2, title: "", ident: null, visible: true,
        keys: {}, box: null, pixels: [256, 256], scale: [0.5, 0.5] },
    ],
    gauges: [
      { section: "Window00", key: "gauge00", number: 0, name: "Tarvo5!Clock", x: 100, y: 100, w: 200, h: 200, box: [50, 50, 100, 100], parameter: "" },
      { section: "Window00", key: "gauge01", number: 1, name: "Tarvo5!Fuel", x: 1300, y: 300, w: null, h: null, box: [650, 150, 61, 40], parameter: "" },
      { section: "Window00", key: "gauge02", number: 2, name: "Tarvo5!SWToggle", x: 400, y: 100, w: 100, h: 100, box: [200, 50, 50, 50], parameter: "10" },
      { section: "Window01", key: "gauge00", number: 0, name: "Tarvo1!Turn", x: 10, y: 10, w: 100, h: 100, box: [10, 10, 100, 100], parameter: "" },
    ],
  };
}

// The editor's state with that layout, showing `view` with window 1 open or closed.
export function editorWith({ view = "screen", radioOpen = false, selection = [] } = {}) {
  Object.assign(E, { layout: layout(), view, selection, gesture: null,
                     live: { windows: [{ visible: true }, { visible: radioOpen }, { visible: true }] } });
  return E;
}
