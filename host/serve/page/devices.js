// Each window's address for another device (a tablet), as the server
// tells this machine's page at /api/devices: the server's address on the
// network it is bound to, the window, and the access key when one is asked.

// The longest address the page makes: an IPv6 address written out in full,
// the highest port, a window's number and the longest key.
export const kLongestBase = "http://[ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff]:65535/";
export const kLongestKeyLength = 128;

// A window's number as the addresses write it: two digits at least.
export const windowDigits = (n) => String(n).padStart(2, "0");

// The numbers that /?windows=01,02 asks for, in its order, each as
// {text, number}: number is null for one that is no window's number.
export function chosenWindows(text) {
  return text.split(",").map((t) => t.trim()).filter((t) => t !== "")
    .map((t) => ({ text: t, number: /^\d{1,9}$/.test(t) ? Number(t) : null }));
}

// `devices` is the answer of /api/devices; `number` a window's two digits.
export function windowAddress(devices, number) {
  if (!devices || !devices.reachable) return null;
  return devices.address + "?window=" + number + (devices.key ? "&key=" + devices.key : "");
}
