// Generates the icon picker's catalogue from the open icon set's metadata:
// one list of symbol names per picker category ("macOS27-<category>.txt") and
// the keyword table ("Keywords.json", members "basic" and "enhanced").
// Usage: node make_symbol_catalogue.mjs <@tabler/icons dir> <out dir>
//
// Names are the set's own names with dots for dashes (".fill" for the filled
// style); keywords come from its tags ("basic") and its category ("enhanced").
// Each keyword text starts with a comma, so its first keyword is found too.
import fs from 'node:fs';
import path from 'node:path';
import {loadIconSet, symbolName} from './glyph_sources.mjs';

// The picker's categories, in sidebar order (raw values).
const CATEGORIES = [
  'All', 'Communication', 'Weather', 'Maps', 'Objects & Tools', 'Devices', 'Camera & Photos', 'Gaming',
  'Connectivity', 'Transportation', 'Automotive', 'Accessibility', 'Privacy & Security', 'Human', 'Home',
  'Fitness', 'Nature', 'Editing', 'Text Formatting', 'Media', 'Keyboard', 'Commerce', 'Time', 'Health',
  'Shapes', 'Arrows', 'Indices', 'Math',
];

// The icon set's own categories onto the picker's.
const BY_SET_CATEGORY = {
  'Animals': ['Nature'], 'Arrows': ['Arrows'], 'Badges': ['Shapes'], 'Buildings': ['Home', 'Maps'],
  'Charts': ['Math'], 'Communication': ['Communication'], 'Computers': ['Devices'],
  'Currencies': ['Commerce'], 'Database': ['Objects & Tools'], 'Design': ['Editing'],
  'Development': ['Objects & Tools'], 'Devices': ['Devices'], 'Document': ['Objects & Tools'],
  'E-commerce': ['Commerce'], 'Electrical': ['Devices'], 'Extensions': ['Objects & Tools'],
  'Food': ['Home'], 'Games': ['Gaming'], 'Gender': ['Human'], 'Gestures': ['Human', 'Accessibility'],
  'Health': ['Health'], 'Laundry': ['Home'], 'Letters': ['Indices'], 'Logic': ['Math'],
  'Map': ['Maps'], 'Math': ['Math'], 'Media': ['Media'], 'Mood': ['Human'], 'Nature': ['Nature'],
  'Numbers': ['Indices'], 'Photography': ['Camera & Photos'], 'Shapes': ['Shapes'],
  'Sport': ['Fitness'], 'Symbols': ['Shapes'], 'System': ['Objects & Tools'], 'Text': ['Text Formatting'],
  'Vehicles': ['Transportation'], 'Version control': ['Objects & Tools'], 'Weather': ['Weather'],
  'Zodiac': ['Nature'],
};

// Categories the set does not have, found from words of an icon's name.
const BY_NAME_WORD = [
  [/^(wifi|antenna|bluetooth|network|cast|rss|broadcast|satellite|signal|router|world|access-point|cloud-(up|down|data|network|computing))/, 'Connectivity'],
  [/(^|-)(car|steering-wheel|engine|gas-station|manual-gearbox|tire|brake|windshield|charging-pile|road)(-|$)/, 'Automotive'],
  [/(^|-)(accessible|wheelchair|eye|ear|braille|hand-click|zoom|text-size|contrast|hearing)(-|$)/, 'Accessibility'],
  [/(^|-)(lock|shield|key|fingerprint|password|eye-off|spy|incognito|user-shield|scan-eye|id)(-|$)/, 'Privacy & Security'],
  [/(^|-)(user|users|man|woman|baby|face|mood|friends|body|hand|mustache|brain)(-|$)/, 'Human'],
  [/(^|-)(clock|calendar|alarm|hourglass|stopwatch|time|timeline|history|sun-?rise|sunset)(-|$)/, 'Time'],
  [/(^|-)(keyboard|command|shift|option|backspace|tab|ctrl|alt|arrow-back|space|cursor-text|return)(-|$)/, 'Keyboard'],
  [/(^|-)(player|music|volume|movie|video|microphone|headphones|playlist|radio|disc|vinyl)(-|$)/, 'Media'],
  [/(^|-)(pencil|edit|eraser|scissors|crop|brush|ruler|highlight|marquee|wand|color-picker)(-|$)/, 'Editing'],
  [/(^|-)(bold|italic|underline|strikethrough|align|indent|text|typography|heading|list|letter-case|quote|pilcrow)(-|$)/, 'Text Formatting'],
  [/(^|-)(camera|photo|aperture|focus|flash|panorama|polaroid)(-|$)/, 'Camera & Photos'],
  [/(^|-)(heart|heartbeat|pill|vaccine|stethoscope|first-aid|medical|dna|virus|thermometer)(-|$)/, 'Health'],
  [/(^|-)(run|bike|swimming|yoga|barbell|stretching|walk|treadmill|ball)(-|$)/, 'Fitness'],
  [/(^|-)(message|messages|mail|phone|send|inbox|bubble|at)(-|$)/, 'Communication'],
  [/(^|-)(home|bed|sofa|armchair|lamp|fridge|microwave|toilet|door|window|garden)(-|$)/, 'Home'],
  [/(^|-)(map|map-pin|compass|route|location|globe|world|gps|directions)(-|$)/, 'Maps'],
];

// Symbols the program itself uses as defaults lead the full list.
const PROGRAM_DEFAULTS = ['command.circle.fill', 'applescript.fill'];

// "&" is spelt "and" in the staged file names; the build names the resources
// with the category's own text.
function listFileName(category) {
  return `macOS27-${category.replaceAll('&', 'and')}.txt`;
}

function indexSymbols() {
  const names = [];
  for (const shape of ['circle', 'circle.fill', 'square.fill']) {
    for (const c of 'abcdefghijklmnopqrstuvwxyz0123456789') names.push(`${c}.${shape}`);
  }
  return names;
}

function categoriesOf(icon) {
  const found = new Set(BY_SET_CATEGORY[icon.category] || ['Objects & Tools']);
  for (const [pattern, category] of BY_NAME_WORD) {
    if (pattern.test(icon.name)) found.add(category);
  }
  return found;
}

function build(packageDir, outDir) {
  const lists = new Map(CATEGORIES.map((c) => [c, []]));
  const basic = {};
  const enhanced = {};
  const add = (category, name) => {
    const list = lists.get(category);
    if (!list.includes(name)) list.push(name);
  };

  for (const name of PROGRAM_DEFAULTS) add('All', name);
  add('Keyboard', 'command.circle.fill');
  for (const name of indexSymbols()) {
    add('All', name);
    add('Indices', name);
  }
  for (const icon of loadIconSet(packageDir)) {
    const categories = categoriesOf(icon);
    const tagText = ',' + icon.tags.map(String).join(',');
    const categoryText = ',' + [icon.category.toLowerCase(), ...[...categories].map((c) => c.toLowerCase())].join(',');
    for (const style of icon.styles) {
      const name = symbolName(icon.name, style);
      add('All', name);
      for (const category of categories) add(category, name);
      if (icon.tags.length) basic[name] = tagText;
      enhanced[name] = categoryText;
    }
  }

  fs.mkdirSync(outDir, {recursive: true});
  for (const [category, names] of lists) {
    fs.writeFileSync(path.join(outDir, listFileName(category)), names.join('\n') + '\n');
  }
  fs.writeFileSync(path.join(outDir, 'Keywords.json'), JSON.stringify({basic, enhanced}));
}

const [packageDir, outDir] = process.argv.slice(2);
if (!packageDir || !outDir) {
  console.error('usage: node make_symbol_catalogue.mjs <@tabler/icons dir> <out dir>');
  process.exit(2);
}
try {
  build(packageDir, outDir);
} catch (error) {
  console.error(`make_symbol_catalogue: ${error.message}`);
  process.exit(1);
}
