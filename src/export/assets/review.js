// The review page's script: sorts and filters the full table, highlights
// and finds conduits, zooms and pans the schematic and draws the profiles.
// It works on what the page holds: the schematic's ids (conduit K is "c-K",
// manholes carry data-k), the attention list, the full table and the
// profile figures in the element gravo-data: {"slope": slope mode,
// "legend": the profiles' legend, "style": their style sheet, "c": [[slot,
// slot it discharges into, length, upstream invert, downstream invert,
// rise, the grade line's points [distance, level, ...] or null, the
// surcharged stretch's two points or null, flags (1 force main, 4 fails a
// check), rim of the manhole it leaves or null, grade line there or
// null]], "t": [[root slot, [trunk slots from the head down]]], "o": [[root
// slot, its rim or null, its grade line or null]]}.
// The figures are the very doubles the standalone profile is drawn from, so
// that the page draws and writes every figure as that picture does.
(function () {
  'use strict';
  var NS = 'http://www.w3.org/2000/svg';
  var data = JSON.parse(document.getElementById('gravo-data').textContent);
  var byK = {}, roots = {}, outfalls = {};
  // Flat [distance, level, ...] as pairs; none for null.
  function pairs(flat) {
    var out = [];
    for (var i = 0; flat && i < flat.length; i += 2) out.push([flat[i], flat[i + 1]]);
    return out;
  }
  data.c.forEach(function (c) {
    byK[c[0]] = {k: c[0], to: c[1], len: c[2], i0: c[3], i1: c[4], rise: c[5], grade: pairs(c[6]),
      surcharge: pairs(c[7]), fm: (c[8] & 1) !== 0, fails: (c[8] & 4) !== 0, rim: c[9], level: c[10]};
  });
  data.t.forEach(function (t) { roots[t[0]] = t[1]; });
  data.o.forEach(function (o) { outfalls[o[0]] = {rim: o[1], level: o[2]}; });

  var view = document.getElementById('schematic-view');
  var svg = view.querySelector('svg');

  var manholes = {};
  Array.prototype.forEach.call(svg.querySelectorAll('.manholes > [data-k]'), function (m) {
    manholes[m.getAttribute('data-k')] = m;
  });
  function manholeOf(k) { return manholes[k]; }
  function nameOf(k) {
    var m = manholeOf(k), t = m && m.querySelector('title');
    return t ? t.textContent : String(k);
  }
  function tipOf(k) {
    var c = document.getElementById('c-' + k), t = c && c.querySelector('title');
    return t ? t.textContent : '';
  }

  // --- Zoom and pan, by the picture's viewBox.
  var full = {x: 0, y: 0, w: svg.viewBox.baseVal.width, h: svg.viewBox.baseVal.height};
  var box = {x: 0, y: 0, w: full.w, h: full.h};
  svg.removeAttribute('width');
  svg.removeAttribute('height');
  svg.setAttribute('preserveAspectRatio', 'xMinYMin meet');
  function aspect() { return view.clientHeight / Math.max(1, view.clientWidth); }
  function show() {
    svg.setAttribute('viewBox', [box.x, box.y, box.w, box.h].map(function (v) { return v.toFixed(1); }).join(' '));
  }
  function fitAll() {
    var w = Math.max(full.w, full.h / aspect());
    box = {x: 0, y: 0, w: w, h: w * aspect()};
    show();
  }
  function zoom(f, cx, cy) {
    if (cx === undefined) { cx = box.x + box.w / 2; cy = box.y + box.h / 2; }
    var w = Math.min(Math.max(box.w * f, 40), Math.max(full.w, full.h) * 4);
    var g = w / box.w;
    box = {x: cx - (cx - box.x) * g, y: cy - (cy - box.y) * g, w: w, h: box.h * g};
    show();
  }
  function centreOn(x, y) { box.x = x - box.w / 2; box.y = y - box.h / 2; show(); }
  function toPicture(ev) {
    var r = view.getBoundingClientRect(), s = box.w / Math.max(1, r.width);
    return {x: box.x + (ev.clientX - r.left) * s, y: box.y + (ev.clientY - r.top) * s};
  }
  document.getElementById('zoom-in').addEventListener('click', function () { zoom(1 / 1.5); });
  document.getElementById('zoom-out').addEventListener('click', function () { zoom(1.5); });
  document.getElementById('zoom-fit').addEventListener('click', fitAll);
  view.addEventListener('wheel', function (ev) {
    ev.preventDefault();
    var p = toPicture(ev);
    zoom(ev.deltaY < 0 ? 1 / 1.2 : 1.2, p.x, p.y);
  }, {passive: false});
  var drag = null, dragged = false;
  view.addEventListener('pointerdown', function (ev) {
    drag = {x: ev.clientX, y: ev.clientY, bx: box.x, by: box.y};
    dragged = false;
  });
  window.addEventListener('pointermove', function (ev) {
    if (!drag) return;
    var dx = ev.clientX - drag.x, dy = ev.clientY - drag.y;
    if (Math.abs(dx) + Math.abs(dy) > 4) { dragged = true; view.classList.add('dragging'); }
    if (!dragged) return;
    var s = box.w / Math.max(1, view.clientWidth);
    box.x = drag.bx - dx * s;
    box.y = drag.by - dy * s;
    show();
  });
  window.addEventListener('pointerup', function () { drag = null; view.classList.remove('dragging'); });
  // A picture shorter than the view: the view shrinks to it. The page opens
  // on the whole network, a plan to scale as much as the trees side by side.
  var natural = full.h * view.clientWidth / Math.max(1, full.w) + 4;
  if (natural < view.clientHeight) view.style.height = natural + 'px';
  fitAll();

  // --- Every name on hover: a name thinned away shows while its manhole is hovered.
  var shownName = null;
  svg.addEventListener('mouseover', function (ev) {
    var m = ev.target.closest && ev.target.closest('.manholes > [data-k]');
    if (shownName) { shownName.classList.remove('on'); shownName = null; }
    if (!m) return;
    shownName = svg.querySelector('.labels-more [data-k="' + m.getAttribute('data-k') + '"]');
    if (shownName) shownName.classList.add('on');
  });

  // --- Profiles.
  function lineFrom(k) {
    if (!(k in byK)) return roots[k] || [];
    var line = [];
    while (k in byK && line.length <= data.c.length) { line.push(k); k = byK[k].to; }
    return line;
  }
  function el(name, attrs, parent, text) {
    var e = document.createElementNS(NS, name);
    Object.keys(attrs).forEach(function (a) { e.setAttribute(a, attrs[a]); });
    if (text !== undefined) e.textContent = text;
    if (parent) parent.appendChild(e);
    return e;
  }
  function step(range) {
    if (!(range > 0)) return 1;
    // The power of ten read from its digits: Math.pow is not exact for
    // negative powers, the standalone profile's is.
    var raw = range / 5, ten = +('1e' + Math.floor(Math.log10(raw)));
    var m = [1, 2, 5].filter(function (v) { return v * ten >= raw; });
    return (m.length ? m[0] : 10) * ten;
  }
  // A figure with D decimals as the formatter writes it: toFixed rounds the
  // exact binary value to the nearest, halves away from zero, as the
  // formatter does; a negative that rounds to zero loses its sign, as there.
  function fmt(v, d) {
    var t = v.toFixed(d);
    return /^-[0.]*$/.test(t) ? t.slice(1) : t;
  }
  // The bytes of TEXT in UTF-8: the standalone profile sizes a name's room by them.
  var utf8 = new TextEncoder();
  function bytes(text) { return utf8.encode(text).length; }
  // The profile of LINE, the slots from the head down. It is drawn here, in
  // the browser, when it is asked for, because the page cannot carry a
  // drawing of every line a click may ask for: each line has scales of its
  // own, and the lines of a large network add up to many times its
  // conduits. The standalone profile (gravo-export --profile-svg) draws the
  // same from the same figures; the browser test holds the two to one
  // drawing, element by element, every coordinate and text, so a change to
  // either is a change to both.
  function drawProfile(line) {
    var W = 960, H = 420, L = 80, R = 40, T = 70, B = 60, pw = W - L - R, ph = H - T - B;
    var spans = [], x = 0, lo = Infinity, hi = -Infinity;
    var last = byK[line[line.length - 1]], end = outfalls[last.to] || {rim: null, level: null};
    // The manholes' rims and grade lines, the head first, the outfall last.
    var rims = line.map(function (k) { return byK[k].rim; }).concat([end.rim]);
    var levels = line.map(function (k) { return byK[k].level; }).concat([end.level]);
    line.forEach(function (k) {
      var c = byK[k];
      spans.push({c: c, x0: x, x1: x + c.len});
      x += c.len;
      lo = Math.min(lo, c.i0, c.i1);
      hi = Math.max(hi, c.i0 + c.rise, c.i1 + c.rise);
      // The range takes in the ground and the grade line as well as the pipes.
      c.grade.forEach(function (p) { lo = Math.min(lo, p[1]); hi = Math.max(hi, p[1]); });
    });
    rims.forEach(function (r) { if (r !== null) { lo = Math.min(lo, r); hi = Math.max(hi, r); } });
    var len = Math.max(1, x), pad = Math.max(0.5, (hi - lo) * 0.05);
    lo -= pad; hi += pad;
    function xAt(d) { return L + d / len * pw; }
    function yAt(e) { return T + (hi - e) / (hi - lo) * ph; }
    // Every coordinate with two decimals, as the standalone profile writes it.
    function N(v) { return fmt(v, 2); }
    function X(d) { return N(xAt(d)); }
    function Y(e) { return N(yAt(e)); }
    var s = el('svg', {'class': 'profile', width: N(W), height: N(H), viewBox: '0 0 ' + N(W) + ' ' + N(H)});
    el('style', {}, s, data.style);
    el('rect', {x: 0, y: 0, width: N(W), height: N(H), fill: '#ffffff'}, s);
    var head = nameOf(line[0]), tail = nameOf(last.to);
    el('text', {x: 20, y: 24, 'font-size': 14, 'font-weight': 'bold'}, s, 'Profile from ' + head + ' to ' + tail);
    el('text', {x: 20, y: 42}, s, data.legend);
    el('text', {x: 20, y: 56}, s, 'vertical scale ' + fmt((ph / (hi - lo)) / (pw / len), 1) + ' times the horizontal');
    var ex = step(len), ey = step(hi - lo), d, e;
    for (d = 0; d <= len + 1e-9; d += ex) {
      el('line', {'class': 'grid', x1: X(d), y1: N(T), x2: X(d), y2: N(T + ph)}, s);
      el('text', {x: X(d), y: N(T + ph + 16), 'text-anchor': 'middle'}, s, fmt(d, 0));
    }
    for (e = Math.ceil(lo / ey) * ey; e <= hi + 1e-9; e += ey) {
      el('line', {'class': 'grid', x1: N(L), y1: Y(e), x2: N(L + pw), y2: Y(e)}, s);
      el('text', {x: N(L - 6), y: N(yAt(e) + 4), 'text-anchor': 'end'}, s, fmt(e, ey < 1 ? 1 : 0));
    }
    el('rect', {'class': 'axis', x: N(L), y: N(T), width: N(pw), height: N(ph)}, s);
    var lu = document.body.getAttribute('data-length-unit'), eu = document.body.getAttribute('data-elevation-unit');
    el('text', {x: N(L + pw / 2), y: N(H - 14), 'text-anchor': 'middle'}, s, 'distance from the head (' + lu + ')');
    el('text', {transform: 'translate(16 ' + N(T + ph / 2) + ') rotate(-90)', 'text-anchor': 'middle'}, s,
      'elevation (' + eu + ')');
    function points(x0, along) {
      return along.map(function (p) { return X(x0 + p[0]) + ',' + Y(p[1]); }).join(' ');
    }
    spans.forEach(function (sp, i) {
      var c = sp.c, fm = c.fm ? ' fm' : '', up = rims[i], dn = rims[i + 1];
      var g = el('g', {'class': 'span', 'data-k': c.k}, s);
      // The schematic's hover text on one line, its line breaks as "; ",
      // then the grade line and the cover at the conduit's ends.
      var tip = tipOf(c.k).split('\n').join('; ');
      if (c.grade.length)
        tip += '; grade line up ' + fmt(c.grade[0][1], 2) + ', down ' + fmt(c.grade[c.grade.length - 1][1], 2) + ' ' + eu;
      if (up !== null || dn !== null) {
        tip += '; cover';
        if (up !== null) tip += ' up ' + fmt(up - (c.i0 + c.rise), 2);
        if (up !== null && dn !== null) tip += ',';
        if (dn !== null) tip += ' down ' + fmt(dn - (c.i1 + c.rise), 2);
        tip += ' ' + eu;
      }
      el('title', {}, g, tip);
      el('polygon', {'class': 'pipe', points: [X(sp.x0) + ',' + Y(c.i0), X(sp.x1) + ',' + Y(c.i1),
        X(sp.x1) + ',' + Y(c.i1 + c.rise), X(sp.x0) + ',' + Y(c.i0 + c.rise)].join(' ')}, g);
      if (up !== null && dn !== null)
        el('line', {'class': 'ground', x1: X(sp.x0), y1: Y(up), x2: X(sp.x1), y2: Y(dn)}, g);
      el('line', {'class': 'crown' + fm, x1: X(sp.x0), y1: Y(c.i0 + c.rise), x2: X(sp.x1), y2: Y(c.i1 + c.rise)}, g);
      if (c.grade.length) el('polyline', {'class': 'hgl' + fm, points: points(sp.x0, c.grade)}, g);
      if (c.surcharge.length) el('polyline', {'class': 'surcharge', points: points(sp.x0, c.surcharge)}, g);
      el('line', {'class': (c.fails ? 'invert fails' : 'invert') + fm,
        x1: X(sp.x0), y1: Y(c.i0), x2: X(sp.x1), y2: Y(c.i1)}, g);
    });
    // Names and drops thinned as in the schematic: the outfall's and the
    // head's names first; every manhole tells its figures on hover.
    var marks = [], kept = {name: [], drop: []};
    function room(kind, x, y, text) {
      var half = bytes(text) * 3.3 + 2, b = {x0: x - half, x1: x + half, y0: y - 10, y1: y + 2};
      var clear = kept[kind].every(function (o) { return !(b.x0 < o.x1 && o.x0 < b.x1 && b.y0 < o.y1 && o.y0 < b.y1); });
      if (clear) kept[kind].push(b);
      return clear;
    }
    for (var i = 0; i <= spans.length; i++) {
      var before = i > 0 ? spans[i - 1].c : null, after = i < spans.length ? spans[i].c : null;
      var bottom = Math.min(after ? after.i0 : Infinity, before ? before.i1 : Infinity);
      var crown = Math.max(bottom, after ? after.i0 + after.rise : -Infinity, before ? before.i1 + before.rise : -Infinity);
      var rim = rims[i], level = levels[i];
      marks.push({before: before, after: after, name: after ? nameOf(after.k) : tail,
        at: after ? spans[i].x0 : spans[i - 1].x1, bottom: bottom, crown: crown, rim: rim, level: level,
        floods: rim !== null && level !== null && level > rim,
        grounded: (i > 0 && rims[i - 1] !== null) || (i < spans.length && rims[i + 1] !== null),
        top: Math.max(crown, rim !== null ? rim : -Infinity, level !== null ? level : -Infinity)});
    }
    var order = [marks.length - 1];
    for (i = 0; i < marks.length - 1; i++) order.push(i);
    order.forEach(function (j) { var m = marks[j]; m.showName = room('name', xAt(m.at), yAt(m.top) - 12, m.name); });
    marks.forEach(function (m) {
      var drop = m.before && m.after ? m.before.i1 - m.after.i0 : 0;
      var tip = m.name;
      if (m.before) tip += ', invert in ' + fmt(m.before.i1, 2);
      if (m.after) tip += ', invert out ' + fmt(m.after.i0, 2);
      if (m.before && m.after) tip += ', drop ' + fmt(drop, 2);
      if (m.rim !== null)
        tip += ', rim ' + fmt(m.rim, 2) + ', cover ' + fmt(m.rim - m.crown, 2) + ', depth ' + fmt(m.rim - m.bottom, 2);
      if (m.level !== null) tip += ', grade line ' + fmt(m.level, 2);
      var g2 = el('g', {'class': 'pf-manhole', 'data-name': m.name}, s);
      el('title', {}, g2, tip + ' ' + eu + (m.floods ? ', floods' : ''));
      el('line', {'class': 'mh', x1: X(m.at), y1: Y(m.bottom), x2: X(m.at), y2: fmt(yAt(m.top) - 8, 2)}, g2);
      // A rim that no ground line reaches is marked where it stands.
      if (m.rim !== null && !m.grounded)
        el('line', {'class': 'ground', x1: N(xAt(m.at) - 6), y1: Y(m.rim), x2: N(xAt(m.at) + 6), y2: Y(m.rim)}, g2);
      if (m.floods) el('circle', {'class': 'floods', cx: X(m.at), cy: Y(m.level), r: N(5)}, g2);
      if (m.showName) el('text', {'class': 'mh-label', x: X(m.at), y: fmt(yAt(m.top) - 12, 2)}, g2, m.name);
      var dropText = 'drop ' + fmt(drop, 2);
      if (m.before && m.after && Math.abs(drop) >= 0.005 && room('drop', xAt(m.at), yAt(m.bottom) + 14, dropText))
        el('text', {'class': 'drop mh-label', x: X(m.at), y: fmt(yAt(m.bottom) + 14, 2)}, g2, dropText);
    });
    return s;
  }
  var picked = document.getElementById('profile-picked');
  if (!data.slope && picked) {
    var trunks = document.getElementById('trunks');
    data.t.forEach(function (t) { if (t[1].length) trunks.appendChild(drawProfile(t[1])); });
  }
  var pickedManhole = null;
  svg.addEventListener('click', function (ev) {
    if (dragged) return;
    var m = ev.target.closest && ev.target.closest('.manholes > [data-k]');
    if (!m || data.slope || !picked) return;
    var line = lineFrom(+m.getAttribute('data-k'));
    if (pickedManhole) pickedManhole.classList.remove('picked');
    pickedManhole = m;
    m.classList.add('picked');
    picked.textContent = '';
    if (!line.length) { picked.textContent = 'Nothing discharges into ' + nameOf(m.getAttribute('data-k')) + '.'; return; }
    picked.appendChild(drawProfile(line));
    picked.scrollIntoView({block: 'nearest'});
  });

  // --- The attention list: hover highlights the conduit, a click keeps it and shows it.
  var pickedConduit = null;
  function conduitMid(c) {
    return {x: (+c.getAttribute('x1') + +c.getAttribute('x2')) / 2, y: (+c.getAttribute('y1') + +c.getAttribute('y2')) / 2};
  }
  Array.prototype.forEach.call(document.querySelectorAll('#attention-list li'), function (li) {
    var c = document.getElementById('c-' + li.getAttribute('data-k'));
    li.addEventListener('mouseenter', function () { if (c) c.classList.add('hl'); });
    li.addEventListener('mouseleave', function () { if (c) c.classList.remove('hl'); });
    li.addEventListener('click', function (ev) {
      var toRow = ev.target.closest('a') && !ev.target.closest('a.locate');
      if (toRow) { clearFilters(); return; }
      ev.preventDefault();
      if (pickedConduit) pickedConduit.classList.remove('picked');
      document.querySelectorAll('#attention-list li.picked').forEach(function (o) { o.classList.remove('picked'); });
      li.classList.add('picked');
      if (!c) return;
      pickedConduit = c;
      c.classList.add('picked');
      var p = conduitMid(c);
      // Close enough to tell the conduit from its neighbours: some 25 columns across.
      if (box.w > 1200) zoom(1200 / box.w, p.x, p.y);
      centreOn(p.x, p.y);
      view.scrollIntoView({block: 'center'});
    });
  });

  // --- The full table: sort by a heading, filter by status and check.
  var table = document.getElementById('conduit-table'), body = table.tBodies[0];
  var rows = Array.prototype.slice.call(body.rows), heads = table.tHead.rows[0].cells;
  var sortCol = -1, dir = 1;
  // The columns that name a conduit (class key) stay in view side by side
  // while the table scrolls sideways: each is held at the left edge plus the
  // widths of those before it, measured as the rows shown lay them out.
  var held = document.createElement('style');
  document.head.appendChild(held);
  function holdKeys() {
    var css = '', left = 0;
    Array.prototype.forEach.call(heads, function (h, i) {
      if (!h.classList.contains('key')) return;
      css += '#conduit-table tr>:nth-child(' + (i + 1) + '){left:' + left + 'px}';
      left += h.getBoundingClientRect().width;
    });
    held.textContent = css;
  }
  // The widths change with the window and with the rows shown.
  if (window.ResizeObserver) new ResizeObserver(holdKeys).observe(table);
  else window.addEventListener('resize', holdKeys);
  function place(list) {
    var f = document.createDocumentFragment();
    list.forEach(function (r) { f.appendChild(r); });
    body.appendChild(f);
    holdKeys();
  }
  function sortBy(i) {
    dir = sortCol === i ? -dir : 1;
    sortCol = i;
    var num = heads[i].getAttribute('data-type') === 'num';
    var keyed = rows.map(function (r) {
      var t = r.cells[i].textContent;
      return {r: r, o: +r.getAttribute('data-order'), v: num ? (t === '' ? null : parseFloat(t)) : t};
    });
    keyed.sort(function (a, b) {
      if (a.v === null || b.v === null) return a.v === b.v ? a.o - b.o : (a.v === null ? 1 : -1);
      var c = num ? a.v - b.v : (a.v < b.v ? -1 : a.v > b.v ? 1 : 0);
      return c !== 0 ? c * dir : a.o - b.o;
    });
    Array.prototype.forEach.call(heads, function (h, j) {
      if (j === i) h.setAttribute('aria-sort', dir > 0 ? 'ascending' : 'descending'); else h.removeAttribute('aria-sort');
    });
    place(keyed.map(function (k) { return k.r; }));
  }
  Array.prototype.forEach.call(heads, function (h, i) { h.addEventListener('click', function () { sortBy(i); }); });
  document.getElementById('order-reset').addEventListener('click', function () {
    sortCol = -1;
    Array.prototype.forEach.call(heads, function (h) { h.removeAttribute('aria-sort'); });
    place(rows.slice().sort(function (a, b) { return a.getAttribute('data-order') - b.getAttribute('data-order'); }));
  });
  var fStatus = document.getElementById('filter-status'), fCheck = document.getElementById('filter-check');
  var shown = document.getElementById('shown');
  function filter() {
    var st = fStatus.value, ck = fCheck.value, n = 0;
    rows.forEach(function (r) {
      var checks = r.getAttribute('data-checks');
      var ok = (st === '' || r.getAttribute('data-status') === st) &&
        (ck === '' || (ck === '*' ? checks !== '' : (' ' + checks + ' ').indexOf(' ' + ck + ' ') >= 0));
      r.hidden = !ok;
      if (ok) n++;
    });
    shown.textContent = n + ' of ' + rows.length + ' conduits shown';
    holdKeys();
  }
  function clearFilters() { fStatus.value = ''; fCheck.value = ''; filter(); }
  fStatus.addEventListener('change', filter);
  fCheck.addEventListener('change', filter);
  filter();
  document.body.setAttribute('data-ready', String(Math.round(performance.now())));
})();
