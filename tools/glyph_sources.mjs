// Reads the open icon set installed by npm (@tabler/icons): its metadata and
// its SVG files. Shared by the glyph staging and the catalogue generator.
// Brand logos are left out everywhere: the program shows no trademarks.
import fs from 'node:fs';
import path from 'node:path';

export function loadIconSet(packageDir) {
  const metadataPath = path.join(packageDir, 'icons.json');
  if (!fs.existsSync(metadataPath)) {
    throw new Error(`${metadataPath} is missing: run scripts/setup (npm ci) first`);
  }
  const metadata = JSON.parse(fs.readFileSync(metadataPath, 'utf8'));
  const icons = [];
  for (const [name, entry] of Object.entries(metadata)) {
    if (entry.category === 'Brand' || name.startsWith('brand-')) continue;
    const styles = ['outline', 'filled'].filter(
        (style) => entry.styles && entry.styles[style] &&
            fs.existsSync(path.join(packageDir, 'icons', style, `${name}.svg`)));
    if (styles.length === 0) continue;
    icons.push({name, category: entry.category || '', tags: entry.tags || [], styles});
  }
  return icons;
}

// The symbol name of one glyph: dashes become dots, the filled style adds ".fill".
export function symbolName(iconName, style) {
  const base = iconName.replaceAll('-', '.');
  return style === 'filled' ? `${base}.fill` : base;
}
