// Dumps every user table of the given Access files with the independent
// reader mdb-reader, as JSON on stdout, for the Jet engine's cross-check.
//
// Usage: node dump_mdb_reader.mjs <node_modules folder> <file.mdb>...
//
// Output: { "<file name>": [ { "name": table, "columns": [column...],
// "rows": [[value...]...] } ] } with one value per column:
//   null, true/false, a number, a string (text, memo, currency, decimal,
//   GUID), {"date": ISO text in UTC}, {"hex": bytes}, {"num": "NaN"...} for
//   numbers JSON cannot hold, {"big": digits}, {"other": JSON}.
// Run it with TZ=UTC: the reader builds dates through the local time zone.

import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { pathToFileURL } from "node:url";

const [nodeModules, ...files] = process.argv.slice(2);
if (!nodeModules || files.length === 0) {
  process.stderr.write("usage: node dump_mdb_reader.mjs <node_modules folder> <file.mdb>...\n");
  process.exit(2);
}
const require = createRequire(path.join(path.resolve(nodeModules), "resolve-from-here.js"));
const { default: MDBReader } = await import(pathToFileURL(require.resolve("mdb-reader")).href);

function encode(value) {
  if (value === null || value === undefined) return null;
  if (typeof value === "boolean" || typeof value === "string") return value;
  if (typeof value === "number") return Number.isFinite(value) ? value : { num: String(value) };
  if (typeof value === "bigint") return { big: value.toString() };
  if (value instanceof Date) return { date: Number.isNaN(value.getTime()) ? "invalid" : value.toISOString() };
  if (Buffer.isBuffer(value)) return { hex: value.toString("hex") };
  return { other: JSON.stringify(value) };
}

const out = {};
for (const file of files) {
  const reader = new MDBReader(readFileSync(file));
  out[path.basename(file)] = reader.getTableNames().map((name) => {
    const table = reader.getTable(name);
    const columns = table.getColumns();
    const rows = table.getData().map((row) => columns.map((c) => encode(row[c.name])));
    return { name, columns, rows };
  });
}
process.stdout.write(JSON.stringify(out));
