// Rewrites the obsolete anonymous components of structures, a text literal
// standing alone as a component between BEGIN OF and END OF (`'0',`), into
// named components of the same length and value, because abaplint does not
// parse them although ABAP accepts them. Nothing else is changed; every
// rewrite is reported on stderr so that the check stays visible.
//
// usage: node anonymous-components.js IN OUT
"use strict";
const fs = require("fs");

const [input, output] = process.argv.slice(2);
const lines = fs.readFileSync(input, "latin1").split("\n");
let depth = 0;
let count = 0;
const result = lines.map((line, index) => {
  const code = line.replace(/".*$/, "");
  const anonymous = /^(\s*)'((?:[^']|'')*)'\s*,\s*$/.exec(code);
  if (depth > 0 && anonymous) {
    count += 1;
    const value = anonymous[2];
    const length = Math.max(1, value.replace(/''/g, "'").length);
    const named = `${anonymous[1]}zz_anonymous_${count}(${length}) type c value '${value}',`;
    process.stderr.write(`${input}:${index + 1}: anonymous component ${line.trim()} checked as ${named.trim()}\n`);
    return named;
  }
  const lower = code.toLowerCase();
  if (/\bbegin\s+of\b/.test(lower)) depth += 1;
  if (/\bend\s+of\b/.test(lower)) depth = Math.max(0, depth - 1);
  return line;
});
fs.writeFileSync(output, result.join("\n"), "latin1");
