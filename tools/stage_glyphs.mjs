// Packs the open icon set's SVGs into one text file for the symbol-image
// service: one line per glyph, "<o|f>:<icon name>\t<svg on one line>", plus
// the set's licence beside it. Usage: node stage_glyphs.mjs <package dir> <out dir>
import fs from 'node:fs';
import path from 'node:path';
import {loadIconSet} from './glyph_sources.mjs';

const [packageDir, outDir] = process.argv.slice(2);
if (!packageDir || !outDir) {
  console.error('usage: node stage_glyphs.mjs <@tabler/icons dir> <out dir>');
  process.exit(2);
}

function compact(svg) {
  return svg.replace(/\s*\n\s*/g, ' ')
      .replace(/\s+class="[^"]*"/g, '')
      .replace(/<path stroke="none" d="M0 0h24v24H0z" fill="none"\s*\/>/g, '')
      .replace(/>\s+</g, '><')
      .trim();
}

try {
  const lines = [];
  for (const icon of loadIconSet(packageDir)) {
    for (const style of icon.styles) {
      const svg = fs.readFileSync(path.join(packageDir, 'icons', style, `${icon.name}.svg`), 'utf8');
      lines.push(`${style === 'filled' ? 'f' : 'o'}:${icon.name}\t${compact(svg)}`);
    }
  }
  fs.mkdirSync(outDir, {recursive: true});
  fs.writeFileSync(path.join(outDir, 'glyphs.tsv'), lines.join('\n') + '\n');
  fs.writeFileSync(path.join(outDir, 'glyphs.LICENSE'), fs.readFileSync(path.join(packageDir, 'LICENSE'), 'utf8'));
} catch (error) {
  console.error(`stage_glyphs: ${error.message}`);
  process.exit(1);
}

