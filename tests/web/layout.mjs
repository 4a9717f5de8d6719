// The checks of the game's layout report (the state dump's `layout`) that a player's eye makes, as
// tests/support/layout_checks.cpp makes them for the native tests: every button, field and label
// lies wholly on the screen, no two labels and no two buttons overlap, a label lies on a button
// wholly or not at all, no text runs past its box, and the nodes a screen must show are there.

const slack = 1.5; // pixels: anti-aliased edges and rounding

function box(node) {
  const [x, y, w, h] = node.rect;
  return { x0: x, y0: y, x1: x + w, y1: y + h };
}
const overlap = (a, b) =>
  Math.min(a.x1, b.x1) - Math.max(a.x0, b.x0) > slack && Math.min(a.y1, b.y1) - Math.max(a.y0, b.y0) > slack;
const inside = (a, b) =>
  a.x0 >= b.x0 - slack && a.x1 <= b.x1 + slack && a.y0 >= b.y0 - slack && a.y1 <= b.y1 + slack;
const describe = (n) =>
  `${n.kind} ${n.name}${n.text !== undefined ? ` "${n.text}"` : ''} [${n.rect.map(Math.round).join(', ')}] on ${n.panel}`;
const group = (n) => (n.kind === 'label' ? n.owner ?? '' : n.name);

/**
 * One line per fault in `layout`; `required` names nodes that must be on the screen, `stacked`
 * pairs of buttons that overlap by design (with what lies on them).
 */
export function layoutFaults(layout, required = [], stacked = []) {
  const faults = [];
  for (const name of required)
    if (!layout.nodes.some((n) => n.name === name && !n.offscreen)) faults.push(`${name} is not on the screen`);
  const screen = { x0: 0, y0: 0, x1: layout.screen[0], y1: layout.screen[1] };
  const shown = layout.nodes.filter((n) => !n.hidden && !n.offscreen && n.kind !== 'area');
  for (const n of shown) {
    if (n.kind === 'view' ? !inside(box(n), screen) : !n.clipped && !inside(box(n), screen))
      faults.push(`${describe(n)} is not wholly on the screen`);
    if ((n.overflow ?? 0) > 2) faults.push(`${describe(n)} runs past its box`);
  }
  const parts = shown.filter((n) => n.kind !== 'view');
  const byDesign = (a, b) =>
    stacked.some(([p, q]) => (group(a) === p && group(b) === q) || (group(a) === q && group(b) === p));
  for (let i = 0; i < parts.length; ++i)
    for (let j = i + 1; j < parts.length; ++j) {
      const a = parts[i], b = parts[j];
      const ba = box(a), bb = box(b);
      if (!overlap(ba, bb) || byDesign(a, b)) continue;
      const labelA = a.kind === 'label', labelB = b.kind === 'label';
      let fault;
      if (labelA && labelB)
        fault = Math.min(ba.y1, bb.y1) - Math.max(ba.y0, bb.y0) > 0.2 * Math.min(ba.y1 - ba.y0, bb.y1 - bb.y0);
      else if (labelA !== labelB) fault = labelA ? !inside(ba, bb) : !inside(bb, ba);
      else fault = !inside(ba, bb) && !inside(bb, ba);
      if (fault) faults.push(`${describe(a)} overlaps ${describe(b)}`);
    }
  return faults;
}
