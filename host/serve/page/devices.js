// Each window's address for another device (a tablet), as the server
// tells this machine's page at /api/devices: the server's address on the
// network it is bound to, the window, and the access key when one is asked.

// The longest address the page makes: an IPv6 address written out in full,
// the highest port, a window's number and the longest key.
export const kLongestBase = "http://[ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff]:65535/";
export const kLongestKeyLength = 128;

// `devices` is the answer of /api/devices; `number` a window's two digits.
export function windowAddress(devices, number) {
  if (!devices || !devices.reachable) return null;
  return devices.address + "?window=" + number + (devices.key ? "&key=" + devices.key : "");
}
