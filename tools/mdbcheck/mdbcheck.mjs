// Prints what the mdb-reader package reads from a Jet file, as JSON:
// { password, tables: { name: { columns: [{name, type}], rows: [[...]] } } }.
// Dates are printed as ISO texts, binary values as hex.
import { readFileSync } from "node:fs";
import MDBReader from "mdb-reader";

const path = process.argv[2];
if (!path) {
  console.error("usage: node mdbcheck.mjs FILE");
  process.exit(2);
}
const reader = new MDBReader(readFileSync(path));
const out = { password: reader.getPassword(), tables: {} };
for (const name of reader.getTableNames()) {
  const table = reader.getTable(name);
  const columns = table.getColumns().map((c) => ({ name: c.name, type: c.type }));
  const rows = table.getData().map((row) =>
    columns.map(({ name }) => {
      const v = row[name];
      if (v instanceof Date) return v.toISOString();
      if (Buffer.isBuffer(v)) return v.toString("hex");
      return v === undefined ? null : v;
    }));
  out.tables[name] = { columns, rows };
}
process.stdout.write(JSON.stringify(out));
