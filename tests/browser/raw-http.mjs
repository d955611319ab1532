// Requests written byte for byte over a socket of their own, for what fetch
// cannot send: foreign Host headers, pipelined requests, half-closed and
// slow connections, bodies without a length. And the check that matters
// after each: another client is still answered within a second.
import net from "node:net";

// Sends `bytes` on a new connection (ending our side after it when
// `halfClose`) and resolves to everything the server sent until it closed
// the connection or `ms` passed: { text, statuses, closed }.
export function raw(url, bytes, { halfClose = false, ms = 5000 } = {}) {
  const { hostname, port } = new URL(url);
  return new Promise((resolve) => {
    const socket = net.connect(Number(port), hostname);
    const chunks = [];
    let closed = false;
    const finish = () => {
      clearTimeout(timer);
      socket.destroy();
      const text = Buffer.concat(chunks).toString("latin1");
      resolve({ text, statuses: [...text.matchAll(/^HTTP\/1\.1 (\d{3}) /gm)].map((m) => Number(m[1])), closed });
    };
    const timer = setTimeout(finish, ms);
    socket.on("data", (d) => chunks.push(d));
    socket.on("error", () => { closed = true; finish(); });
    socket.on("end", () => { closed = true; finish(); });
    socket.on("connect", () => {
      socket.write(bytes, () => { if (halfClose) socket.end(); });
    });
  });
}

// A connection opened and left as it is, for the server to cope with.
export function openSocket(url) {
  const { hostname, port } = new URL(url);
  return new Promise((resolve, reject) => {
    const socket = net.connect(Number(port), hostname, () => resolve(socket));
    socket.on("error", reject);
  });
}

// Whether the server answers GET /api/state within a second.
export async function answersWithinASecond(url) {
  try {
    const res = await fetch(new URL("/api/state", url), { signal: AbortSignal.timeout(1000) });
    await res.arrayBuffer();
    return res.status === 200;
  } catch {
    return false;
  }
}

// A request's bytes: the request line, Host (the server's own unless given),
// the other headers and the body, with its Content-Length unless `length` is
// false; the connection closes after the answer unless `keepAlive`.
export function request(url, { method = "GET", path = "/api/state", host, headers = [], body, length = true, keepAlive = false } = {}) {
  let head = `${method} ${path} HTTP/1.1\r\nHost: ${host ?? new URL(url).host}\r\n`;
  if (!keepAlive) head += "Connection: close\r\n";
  for (const h of headers) head += h + "\r\n";
  if (body !== undefined && length) head += `Content-Length: ${Buffer.byteLength(body)}\r\n`;
  return head + "\r\n" + (body ?? "");
}
