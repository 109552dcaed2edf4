// The review page's script: draws the schematic on a canvas, shows the rows
// of the full table that are in view, sorts and filters them, pages the
// attention list, finds conduits and draws the profiles. It works on the
// columns of the element gravo-data (html.cpp's pageData says what each
// holds): one entry a conduit of the full table in analysis order, so that
// a network of a city costs a few arrays, not an element a conduit.
// The profiles' figures are the very doubles the standalone profile is
// drawn from, so that the page draws and writes every figure as that
// picture does.
(function () {
  'use strict';
  var NS = 'http://www.w3.org/2000/svg';
  var data = JSON.parse(document.getElementById('gravo-data').textContent);
  var N = data.n, S = data.s;

  // --- The columns, in one of three forms: a string of the CSV's fields
  // joined by commas, read out where each stands; a dictionary of the
  // column's few texts and an index a row; indices into the string table.
  // Each gives the text of a row, and a code a row whose word is that text.
  function figures(text) {
    var at = new Uint32Array(N + 1), i = 0, p = 0;
    while (i < N) { at[i++] = p; var c = text.indexOf(',', p); p = c < 0 ? text.length + 1 : c + 1; }
    at[N] = text.length + 1;
    function cell(r) { return text.slice(at[r], at[r + 1] - 1); }
    return {text: cell, code: function (r) { return r; }, word: cell, words: null};
  }
  // A column of small codes packed a character a row ('#' up, without '<'
  // and the backslash), or a list.
  function small(v) {
    if (typeof v !== 'string') return v;
    var out = new Uint8Array(v.length);
    for (var i = 0; i < v.length; i++) {
      var c = v.charCodeAt(i);
      out[i] = c - 35 - (c > 92 ? 2 : c > 60 ? 1 : 0);
    }
    return out;
  }
  function column(v) {
    if (typeof v === 'string') return figures(v);
    if (v.from !== undefined) {
      var from = v.from;
      return {text: function (r) { return S[from + r]; }, code: function (r) { return r; },
        word: function (c) { return S[from + c]; }, words: null};
    }
    var d = Array.isArray(v) ? S : v.d, codes = Array.isArray(v) ? v : v.i === undefined ? new Uint8Array(N) : small(v.i);
    return {text: function (r) { return d[codes[r]]; }, code: function (r) { return codes[r]; },
      word: function (c) { return d[c]; }, words: d, codes: codes};
  }
  var cols = {};
  Object.keys(data.v).forEach(function (name) { cols[name] = column(data.v[name]); });
  var none = {text: function () { return ''; }};
  function named(re) {
    var name = Object.keys(cols).filter(function (n) { return re.test(n); })[0];
    return name ? cols[name] : none;
  }
  var xq = column(data.xq), xd = column(data.xd), xn = column(data.xn), xs = column(data.xs);
  var cId = named(/^id$/), cUpId = named(/^up_id$/), cDnId = named(/^dn_id$/);
  var cUp = named(/^upnode$/), cDn = named(/^dnnode$/), cStatus = named(/^status$/), cChecks = named(/^checks$/);
  var cQ = named(/^qtot_/), cCap = named(/^capold_/), cNewCap = named(/^new_cap_/);
  var cLength = named(/^length_/), cRise = named(/^rise_/), cNewRise = named(/^new_rise_/);
  data.mo = small(data.mo);
  // The manhole each row's conduit leaves: the row's own, the manholes
  // being the analysis order, outfalls among them, unless the data say.
  var ca = new Int32Array(N), cb = Int32Array.from(data.cb);
  if (data.ca) ca.set(data.ca);
  else for (var m0 = 0, r1 = 0; m0 < data.mk.length && r1 < N; m0++) if (!(data.mo[m0] & 1)) ca[r1++] = m0;
  // Each row's slot: that of the manhole its conduit leaves.
  var slots = Int32Array.from(ca, function (m) { return data.mk[m]; });
  var rowOfSlot = {};
  slots.forEach(function (k, r) { rowOfSlot[k] = r; });

  // The conduit of row R as the user knows it: the pipe's ID, else its
  // manholes' IDs, each by its name where it has none.
  function conduitNames(r) {
    var id = cId.text(r);
    if (id) return [id];
    return [cUpId.text(r) || cUp.text(r), cDnId.text(r) || cDn.text(r)];
  }
  // The hover text of row R's conduit: its names, status, design flow and
  // capacity, a redesign's new section, the ratios and the checks it fails.
  function tipOfRow(r) {
    var tip = conduitNames(r).join(' to ') + ': ' + cStatus.text(r) + ', design flow ' + cQ.text(r) +
      ', capacity ' + cCap.text(r) + data.fu;
    if (xn.text(r) !== '')
      tip += '\nredesigned: +' + xn.text(r) + ' %, new section ' + xs.text(r) + data.su + ', new capacity ' +
        cNewCap.text(r) + data.fu;
    var q = xq.text(r), d = xd.text(r);
    if (q || d) tip += '\n' + (q ? 'q_ratio ' + q : '') + (q && d ? ', ' : '') + (d ? 'depth_ratio ' + d : '');
    var checks = cChecks.text(r);
    if (checks) tip += '\nfails: ' + checks.split(';').join(', ');
    return tip;
  }
  function tipOf(k) { return k in rowOfSlot ? tipOfRow(rowOfSlot[k]) : ''; }
  function fails(r) { return cChecks.text(r) !== ''; }

  // --- The manholes: slot, place, flags and name of each; a manhole that
  // a conduit leaves goes by that row's names.
  data.cc = small(data.cc);
  data.cw = small(data.cw);
  if (!data.slope) { data.pf = small(data.pf); data.pgn = small(data.pgn); data.psn = small(data.psn); }
  var M = data.mk.length, mx = Float64Array.from(data.mx), my = Float64Array.from(data.my);
  var manholeOfSlot = {}, manholeName = [];
  data.mk.forEach(function (k, m) { manholeOfSlot[k] = m; });
  slots.forEach(function (k, r) { manholeName[ca[r]] = cUpId.text(r) || cUp.text(r); });
  for (var o = 0; o < data.on.length; o += 2) manholeName[data.on[o]] = data.on[o + 1];
  function nameOf(k) { return k in manholeOfSlot ? manholeName[manholeOfSlot[k]] : String(k); }

  // --- The profiles' figures by slot. A conduit's length and rise are the
  // table's, its rise worked to the elevation unit as the profile works it.
  var gradeAt = new Uint32Array(N + 1), surchargeAt = new Uint32Array(N + 1);
  var narrow = data.pF ? Math.fround : function (v) { return v; };
  if (!data.slope)
    for (var g = 0; g < N; g++) {
      gradeAt[g + 1] = gradeAt[g] + 2 * data.pgn[g];
      surchargeAt[g + 1] = surchargeAt[g] + 2 * data.psn[g];
    }
  var byK = {
    has: function (k) { return k in rowOfSlot; },
    get: function (k) {
      var r = rowOfSlot[k];
      function pairs(flat, at) {
        var out = [];
        for (var i = at[r]; i < at[r + 1]; i += 2) out.push([flat[i], flat[i + 1]]);
        return out;
      }
      var rise = xn.text(r) !== '' ? +cNewRise.text(r) : +cRise.text(r);
      return {k: k, to: data.mk[cb[r]], len: +cLength.text(r), i0: narrow(data.p0[r]), i1: narrow(data.p1[r]),
        rise: rise * data.tf / data.ef, grade: pairs(data.pg, gradeAt), surcharge: pairs(data.ps, surchargeAt),
        fm: (data.pf[r] & 1) !== 0, fails: (data.pf[r] & 4) !== 0, rim: data.pm ? data.pm[r] : null, level: data.pv[r]};
    }
  };
  var roots = {}, outfalls = {}, onTrunk = new Uint8Array(N);
  (data.t || []).forEach(function (t) {
    roots[t[0]] = t[1];
    t[1].forEach(function (k) { onTrunk[rowOfSlot[k]] = 1; });
  });
  (data.o || []).forEach(function (o) { outfalls[o[0]] = {rim: o[1], level: o[2]}; });

  // --- The schematic on a canvas.
  var view = document.getElementById('schematic-view');
  var canvas = view.querySelector('canvas'), ctx = canvas.getContext('2d');
  var tipBox = document.getElementById('schematic-tip');
  // The whole picture: from the band above the first row of manholes (the
  // picture's own title and legend are the page's) to its bottom.
  var topY = Infinity;
  for (var m1 = 0; m1 < M; m1++) topY = Math.min(topY, my[m1]);
  topY = topY - 40 > 0 && topY < data.h ? topY - 40 : 0;
  var full = {x: 0, y: topY, w: data.w, h: data.h - topY};
  var box = {x: full.x, y: full.y, w: full.w, h: full.h};
  var COLOURS = ['#1a9850', '#e6a100', '#d7191c', '#7b3294', '#000000', '#2c7bb6'];
  var HALO = '#f4a3c4', PICK = '#ff1493';
  var highlighted = -1, pickedRow = -1, pickedManhole = -1, hoveredManhole = -1;
  // The conduits in the order they are drawn, in runs of one colour and
  // width: a redesign last, in front, as the picture draws it.
  var runs = (function () {
    var order = [], i;
    for (i = 0; i < N; i++) order.push(i);
    var last = function (r) { return data.cc[r] === 3 ? 1 : 0; };
    order.sort(function (a, b) {
      return last(a) - last(b) || data.cc[a] - data.cc[b] || data.cw[a] - data.cw[b] || a - b;
    });
    var out = [];
    order.forEach(function (r) {
      var run = out[out.length - 1];
      if (!run || run.cc !== data.cc[r] || run.cw !== data.cw[r] / 10) out.push(run = {cc: data.cc[r], cw: data.cw[r] / 10, rows: []});
      run.rows.push(r);
    });
    out.forEach(function (run) {
      run.failing = Int32Array.from(run.rows.filter(fails));
      run.rows = Int32Array.from(run.rows);
    });
    return out;
  })();

  // The spatial index: a uniform grid over the picture, each cell listing
  // the manholes in it and the conduits whose bounding box meets it, so that
  // a hover or a click looks at its neighbours only.
  var grid = (function () {
    var cell = Math.max(16, Math.sqrt(full.w * full.h / Math.max(1, (M + N) / 4)));
    var cols = Math.max(1, Math.ceil(full.w / cell)), rows = Math.max(1, Math.ceil(full.h / cell));
    function cx(x) { return Math.min(cols - 1, Math.max(0, Math.floor(x / cell))); }
    function cy(y) { return Math.min(rows - 1, Math.max(0, Math.floor(y / cell))); }
    // Items: manholes 0..M-1, conduits M..M+N-1; counted, then filed.
    var count = new Uint32Array(cols * rows + 1);
    function each(item, visit) {
      if (item < M) { visit(cy(my[item]) * cols + cx(mx[item])); return; }
      var r = item - M, a = ca[r], b = cb[r];
      var x0 = cx(Math.min(mx[a], mx[b])), x1 = cx(Math.max(mx[a], mx[b]));
      var y0 = cy(Math.min(my[a], my[b])), y1 = cy(Math.max(my[a], my[b]));
      for (var y = y0; y <= y1; y++) for (var x = x0; x <= x1; x++) visit(y * cols + x);
    }
    var item;
    for (item = 0; item < M + N; item++) each(item, function (c) { count[c + 1]++; });
    for (var c = 0; c < cols * rows; c++) count[c + 1] += count[c];
    var filed = new Uint32Array(count[cols * rows]), fill = count.slice(0, cols * rows);
    for (item = 0; item < M + N; item++) each(item, function (c) { filed[fill[c]++] = item; });
    return {
      // Every item filed in the cells that the square of half-side R around (X, Y) meets.
      near: function (x, y, r, visit) {
        for (var j = cy(y - r); j <= cy(y + r); j++)
          for (var i = cx(x - r); i <= cx(x + r); i++)
            for (var p = count[j * cols + i]; p < count[j * cols + i + 1]; p++) visit(filed[p]);
      }
    };
  })();

  function scale() { return canvas.clientWidth / box.w; }
  function aspect() { return view.clientHeight / Math.max(1, view.clientWidth); }
  var pending = 0, seen = new Uint32Array(0), stamp = 0;
  // The view box is told on the view at once (the benchmark and the tests
  // read it); the drawing follows at the next frame.
  function show() {
    view.setAttribute('data-view', [box.x, box.y, box.w, box.h].map(function (v) { return v.toFixed(1); }).join(' '));
    if (!pending) pending = requestAnimationFrame(draw);
  }
  function draw() {
    pending = 0;
    var dpr = window.devicePixelRatio || 1, cw = view.clientWidth, ch = view.clientHeight;
    if (canvas.width !== Math.round(cw * dpr) || canvas.height !== Math.round(ch * dpr)) {
      canvas.width = Math.round(cw * dpr);
      canvas.height = Math.round(ch * dpr);
    }
    var s = cw / box.w;
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, cw, ch);
    ctx.lineCap = 'round';
    var x0 = box.x, y0 = box.y, x1 = x0 + cw / s, y1 = y0 + ch / s;
    function X(x) { return (x - x0) * s; }
    function Y(y) { return (y - y0) * s; }
    // Whether row R's conduit is drawn at this scale: in view, and longer
    // than a pixel unless it fails a check or lies on a trunk.
    function shown(r, thin) {
      var a = ca[r], b = cb[r], ax = mx[a], ay = my[a], bx = mx[b], by = my[b];
      if (Math.max(ax, bx) < x0 - 10 || Math.min(ax, bx) > x1 + 10 || Math.max(ay, by) < y0 - 10 || Math.min(ay, by) > y1 + 10)
        return false;
      return !thin || Math.abs(ax - bx) * s + Math.abs(ay - by) * s >= 1 || onTrunk[r] || fails(r);
    }
    // A conduit shorter than a pixel is drawn once a pixel and run: the
    // many that fall on one pixel at a city's scale cost one line.
    var across = Math.ceil(cw) + 2, cells = across * (Math.ceil(ch) + 2);
    var dots = seen.length >= cells ? seen : (seen = new Uint32Array(cells));
    function segments(rows, thin) {
      ctx.beginPath();
      stamp++;
      for (var i = 0; i < rows.length; i++) {
        var r = rows[i];
        if (!shown(r, thin)) continue;
        var ax = X(mx[ca[r]]), ay = Y(my[ca[r]]), bx = X(mx[cb[r]]), by = Y(my[cb[r]]);
        if (Math.abs(ax - bx) + Math.abs(ay - by) < 1 && ax >= -1 && ay >= -1 && ax < cw + 1 && ay < ch + 1) {
          var dot = Math.round(ay + 1) * across + Math.round(ax + 1);
          if (dots[dot] === stamp) continue;
          dots[dot] = stamp;
        }
        ctx.moveTo(ax, ay);
        ctx.lineTo(bx, by);
      }
      ctx.stroke();
    }
    // The halos under the conduits that fail a check, then the conduits.
    ctx.strokeStyle = HALO;
    runs.forEach(function (run) {
      ctx.lineWidth = Math.max(1, (run.cw + 8) * s);
      if (run.failing.length) segments(run.failing, false);
    });
    runs.forEach(function (run) {
      ctx.strokeStyle = COLOURS[run.cc];
      ctx.lineWidth = Math.max(0.75, run.cw * s);
      ctx.setLineDash(run.cc === 5 ? [6 * s, 3 * s] : []);
      segments(run.rows, true);
    });
    ctx.setLineDash([]);
    [highlighted, pickedRow].forEach(function (r) {
      if (r < 0) return;
      ctx.strokeStyle = PICK;
      ctx.lineWidth = Math.max(3, 10 * s);
      segments([r], false);
    });
    // The manholes, where they are more than a dot; the outfalls always.
    var ring = 2.5 * s;
    ctx.lineWidth = 1;
    ctx.strokeStyle = '#333333';
    for (var m = 0; m < M; m++) {
      var outfall = (data.mo[m] & 1) !== 0, x = X(mx[m]), y = Y(my[m]);
      if (x < -20 || y < -20 || x > cw + 20 || y > ch + 20 || (!outfall && ring < 1 && m !== pickedManhole)) continue;
      ctx.fillStyle = m === pickedManhole ? PICK : outfall ? '#333333' : '#ffffff';
      ctx.beginPath();
      if (outfall) ctx.rect(x - Math.max(2, 4 * s), y - Math.max(2, 4 * s), Math.max(4, 8 * s), Math.max(4, 8 * s));
      else ctx.arc(x, y, Math.max(1, ring), 0, 2 * Math.PI);
      ctx.fill();
      ctx.stroke();
    }
    // The names that the thinning keeps, once they can be read; a hovered
    // manhole's name always.
    ctx.textAlign = 'center';
    ctx.lineJoin = 'round';
    ctx.strokeStyle = '#ffffff';
    ctx.lineWidth = 3;
    function label(m) {
      var outfall = (data.mo[m] & 1) !== 0, size = Math.max(10, (outfall ? 11 : 10) * s);
      ctx.font = (outfall ? 'bold ' : '') + size + 'px monospace';
      ctx.textAlign = outfall ? 'left' : 'center';
      ctx.fillStyle = outfall ? '#000000' : '#333333';
      var x = outfall ? X(mx[m] + 8) : X(mx[m]), y = outfall ? Y(my[m] + 4) : Y(my[m] - 5);
      ctx.strokeText(manholeName[m], x, y);
      ctx.fillText(manholeName[m], x, y);
    }
    if (10 * s >= 7)
      for (m = 0; m < M; m++) {
        if (!(data.mo[m] & 2)) continue;
        var lx = X(mx[m]), ly = Y(my[m]);
        if (lx > -100 && ly > -20 && lx < cw + 100 && ly < ch + 20) label(m);
      }
    if (hoveredManhole >= 0) label(hoveredManhole);
    if (data.upp > 0) scaleBar(s);
    canvas.setAttribute('data-drawn', String(Math.round(performance.now())));
  }
  // The plan's scale bar: a round length near a fifth of the view's width.
  function scaleBar(s) {
    var units = data.upp / s, target = Math.max(canvas.clientWidth / 5, 60) * units;
    var base = Math.pow(10, Math.floor(Math.log10(target))), length = base;
    [2, 5].forEach(function (t) { if (t * base <= target) length = t * base; });
    var px = length / units, y = view.clientHeight - 16;
    ctx.strokeStyle = '#000000';
    ctx.lineWidth = 2;
    ctx.beginPath();
    ctx.moveTo(16, y); ctx.lineTo(16 + px, y);
    ctx.moveTo(16, y - 4); ctx.lineTo(16, y + 4);
    ctx.moveTo(16 + px, y - 4); ctx.lineTo(16 + px, y + 4);
    ctx.stroke();
    ctx.fillStyle = '#000000';
    ctx.font = '11px monospace';
    ctx.textAlign = 'left';
    ctx.fillText(length.toFixed(0) + ' ' + document.body.getAttribute('data-length-unit') + ' (north up)', 24 + px, y + 4);
  }

  function fitAll() {
    var w = Math.max(full.w, full.h / aspect());
    box = {x: full.x, y: full.y, w: w, h: w * aspect()};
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
    var r = canvas.getBoundingClientRect(), s = box.w / Math.max(1, r.width);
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
  canvas.addEventListener('pointerdown', function (ev) {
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
  if (window.ResizeObserver) new ResizeObserver(show).observe(view);

  // What is under the pointer at P: the nearest manhole within a few
  // pixels ({m}), else the nearest conduit within its width ({r}), else null.
  function under(p) {
    var s = scale(), reach = 6 / s, best = null, bestD = Infinity;
    grid.near(p.x, p.y, reach, function (item) {
      if (item >= M) return;
      var d = Math.hypot(mx[item] - p.x, my[item] - p.y);
      if (d <= Math.max(reach, 4) && d < bestD) { bestD = d; best = {m: item}; }
    });
    if (best) return best;
    grid.near(p.x, p.y, reach, function (item) {
      if (item < M) return;
      var r = item - M, ax = mx[ca[r]], ay = my[ca[r]], bx = mx[cb[r]], by = my[cb[r]];
      var dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
      var t = l2 > 0 ? Math.max(0, Math.min(1, ((p.x - ax) * dx + (p.y - ay) * dy) / l2)) : 0;
      var d = Math.hypot(ax + t * dx - p.x, ay + t * dy - p.y);
      if (d <= Math.max(reach, data.cw[r] / 20 + 1) && d < bestD) { bestD = d; best = {r: r}; }
    });
    return best;
  }
  canvas.addEventListener('mousemove', function (ev) {
    if (drag && dragged) return;
    var hit = under(toPicture(ev)), was = hoveredManhole;
    hoveredManhole = hit && hit.m !== undefined ? hit.m : -1;
    if (!hit) {
      tipBox.hidden = true;
      view.removeAttribute('data-hover');
    } else {
      tipBox.textContent = hit.m !== undefined ? manholeName[hit.m] : tipOfRow(hit.r);
      view.setAttribute('data-hover', hit.m !== undefined ? 'm' + data.mk[hit.m] : 'c' + slots[hit.r]);
      var r = view.getBoundingClientRect();
      tipBox.style.left = (ev.clientX - r.left + 14) + 'px';
      tipBox.style.top = (ev.clientY - r.top + 14) + 'px';
      tipBox.hidden = false;
    }
    if (was !== hoveredManhole) show();
  });
  canvas.addEventListener('mouseleave', function () {
    tipBox.hidden = true;
    view.removeAttribute('data-hover');
    if (hoveredManhole >= 0) { hoveredManhole = -1; show(); }
  });

  // --- Profiles.
  function lineFrom(k) {
    if (!byK.has(k)) return roots[k] || [];
    var line = [];
    while (byK.has(k) && line.length <= N) { line.push(k); k = byK.get(k).to; }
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
    var conduits = line.map(function (k) { return byK.get(k); });
    var last = conduits[conduits.length - 1], end = outfalls[last.to] || {rim: null, level: null};
    // The manholes' rims and grade lines, the head first, the outfall last.
    var rims = conduits.map(function (c) { return c.rim; }).concat([end.rim]);
    var levels = conduits.map(function (c) { return c.level; }).concat([end.level]);
    conduits.forEach(function (c) {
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
    function N2(v) { return fmt(v, 2); }
    function X(d) { return N2(xAt(d)); }
    function Y(e) { return N2(yAt(e)); }
    var s = el('svg', {'class': 'profile', width: N2(W), height: N2(H), viewBox: '0 0 ' + N2(W) + ' ' + N2(H)});
    el('style', {}, s, data.style);
    el('rect', {x: 0, y: 0, width: N2(W), height: N2(H), fill: '#ffffff'}, s);
    var head = nameOf(line[0]), tail = nameOf(last.to);
    el('text', {x: 20, y: 24, 'font-size': 14, 'font-weight': 'bold'}, s, 'Profile from ' + head + ' to ' + tail);
    el('text', {x: 20, y: 42}, s, data.legend);
    el('text', {x: 20, y: 56}, s, 'vertical scale ' + fmt((ph / (hi - lo)) / (pw / len), 1) + ' times the horizontal');
    var ex = step(len), ey = step(hi - lo), d, e;
    for (d = 0; d <= len + 1e-9; d += ex) {
      el('line', {'class': 'grid', x1: X(d), y1: N2(T), x2: X(d), y2: N2(T + ph)}, s);
      el('text', {x: X(d), y: N2(T + ph + 16), 'text-anchor': 'middle'}, s, fmt(d, 0));
    }
    for (e = Math.ceil(lo / ey) * ey; e <= hi + 1e-9; e += ey) {
      el('line', {'class': 'grid', x1: N2(L), y1: Y(e), x2: N2(L + pw), y2: Y(e)}, s);
      el('text', {x: N2(L - 6), y: N2(yAt(e) + 4), 'text-anchor': 'end'}, s, fmt(e, ey < 1 ? 1 : 0));
    }
    el('rect', {'class': 'axis', x: N2(L), y: N2(T), width: N2(pw), height: N2(ph)}, s);
    var lu = document.body.getAttribute('data-length-unit'), eu = document.body.getAttribute('data-elevation-unit');
    el('text', {x: N2(L + pw / 2), y: N2(H - 14), 'text-anchor': 'middle'}, s, 'distance from the head (' + lu + ')');
    el('text', {transform: 'translate(16 ' + N2(T + ph / 2) + ') rotate(-90)', 'text-anchor': 'middle'}, s,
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
        el('line', {'class': 'ground', x1: N2(xAt(m.at) - 6), y1: Y(m.rim), x2: N2(xAt(m.at) + 6), y2: Y(m.rim)}, g2);
      if (m.floods) el('circle', {'class': 'floods', cx: X(m.at), cy: Y(m.level), r: N2(5)}, g2);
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
    data.t.forEach(function (t) {
      if (!t[1].length) return;
      trunks.appendChild(drawProfile(t[1]));
    });
  }
  canvas.addEventListener('click', function (ev) {
    if (dragged) return;
    var hit = under(toPicture(ev));
    if (!hit || hit.m === undefined || data.slope || !picked) return;
    var k = data.mk[hit.m], line = lineFrom(k);
    pickedManhole = hit.m;
    view.setAttribute('data-picked', String(k));
    show();
    picked.textContent = '';
    if (!line.length) { picked.textContent = 'Nothing discharges into ' + nameOf(k) + '.'; return; }
    picked.appendChild(drawProfile(line));
    picked.scrollIntoView({block: 'nearest'});
  });

  // --- The attention list, a page at a time: hover highlights the
  // conduit, a click keeps it and shows it, its name leads to its row.
  var PAGE = 50, attPage = 0, att = data.att, aq = column(data.aq);
  var attList = document.getElementById('attention-list');
  function attentionItem(i) {
    var r = att[i], status = cStatus.text(r), checks = cChecks.text(r).split(';').join(' ');
    var why = status === 'ok' ? checks : status + (checks ? ' ' + checks : '');
    var li = document.createElement('li');
    li.className = 'st-' + status;
    li.setAttribute('data-k', slots[r]);
    var locate = document.createElement('a');
    locate.className = 'locate';
    locate.href = '#schematic';
    locate.title = 'show in the schematic';
    locate.textContent = '\u25ce';
    var name = document.createElement('a');
    name.className = 'name';
    name.href = '#row-' + slots[r];
    name.textContent = conduitNames(r).join(' \u2192 ');
    var q = document.createElement('span');
    q.className = 'q';
    q.title = 'design flow / capacity';
    q.textContent = aq.text(i) || '\u2014';
    var w = document.createElement('span');
    w.className = 'why';
    w.title = why;
    w.textContent = why;
    li.append(locate, ' ', name, ' ', q, ' ', w);
    return li;
  }
  function showAttention(p) {
    attPage = Math.max(0, Math.min(p, Math.ceil(att.length / PAGE) - 1));
    var from = attPage * PAGE, to = Math.min(att.length, from + PAGE), f = document.createDocumentFragment();
    for (var i = from; i < to; i++) f.appendChild(attentionItem(i));
    attList.textContent = '';
    attList.appendChild(f);
    attList.start = from + 1;
    document.getElementById('attention-shown').textContent = (from + 1) + ' to ' + to + ' of ' + att.length;
    document.getElementById('attention-prev').disabled = attPage === 0;
    document.getElementById('attention-next').disabled = to >= att.length;
  }
  if (attList) {
    document.getElementById('attention-prev').addEventListener('click', function () { showAttention(attPage - 1); });
    document.getElementById('attention-next').addEventListener('click', function () { showAttention(attPage + 1); });
    var rowOfItem = function (li) { return rowOfSlot[+li.getAttribute('data-k')]; };
    attList.addEventListener('mouseover', function (ev) {
      var li = ev.target.closest('li');
      var r = li ? rowOfItem(li) : -1;
      if (r !== highlighted) { highlighted = r; show(); }
    });
    attList.addEventListener('mouseleave', function () { highlighted = -1; show(); });
    attList.addEventListener('click', function (ev) {
      var li = ev.target.closest('li');
      if (!li) return;
      var r = rowOfItem(li);
      ev.preventDefault();
      if (ev.target.closest('a') && !ev.target.closest('a.locate')) { clearFilters(); goToRow(r); return; }
      attList.querySelectorAll('li.picked').forEach(function (o) { o.classList.remove('picked'); });
      li.classList.add('picked');
      pickedRow = r;
      view.setAttribute('data-picked-conduit', String(slots[r]));
      var x = (mx[ca[r]] + mx[cb[r]]) / 2, y = (my[ca[r]] + my[cb[r]]) / 2;
      // Close enough to tell the conduit from its neighbours: some 25 columns across.
      if (box.w > 1200) zoom(1200 / box.w, x, y);
      centreOn(x, y);
      view.scrollIntoView({block: 'center'});
    });
  }

  // --- The full table: only the rows in view are in the document. The
  // rows are of one height; a spacer above and one below stand for the
  // others, and the rows in view are rebuilt as the table scrolls. Sorting
  // and filtering work on arrays of row numbers.
  var table = document.getElementById('conduit-table'), body = table.tBodies[0], wrap = table.parentNode;
  var heads = Array.prototype.slice.call(table.tHead.rows[0].cells);
  var shownCols = heads.map(function (h) { return cols[h.getAttribute('data-col')]; });
  var isKey = heads.map(function (h) { return h.classList.contains('key'); });
  var analysis = new Int32Array(N);
  for (var r0 = 0; r0 < N; r0++) analysis[r0] = r0;
  var order = analysis, rows = analysis, sortCol = -1, dir = 1, ROW = 20;
  var needs = new Uint8Array(N);
  att.forEach(function (r) { needs[r] = 1; });
  // Each column as wide as its widest text, so that the widths do not change
  // with the rows in view, and the naming columns held side by side at the
  // left edge.
  (function () {
    var probe = document.createElement('canvas').getContext('2d');
    var cell = document.createElement('td');
    var tr = document.createElement('tr');
    tr.appendChild(cell);
    body.appendChild(tr);
    var style = getComputedStyle(cell);
    probe.font = style.fontSize + ' ' + style.fontFamily;
    var pad = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight) + 2;
    ROW = Math.max(16, tr.getBoundingClientRect().height);
    body.removeChild(tr);
    var css = '', left = 0, total = 0;
    heads.forEach(function (h, i) {
      var c = shownCols[i], longest = '', r;
      if (c.codes) {
        var seen = {};
        for (r = 0; r < N; r++) seen[c.codes[r]] = 1;
        Object.keys(seen).forEach(function (code) { var t = c.word(code); if (t.length > longest.length) longest = t; });
      } else {
        for (r = 0; r < N; r++) { var t = c.text(r); if (t.length > longest.length) longest = t; }
      }
      var w = Math.ceil(Math.max(probe.measureText(longest).width + pad, Math.min(h.scrollWidth, 160), 36));
      css += '#conduit-table tr>:nth-child(' + (i + 1) + '){width:' + w + 'px;min-width:' + w + 'px;max-width:' + w + 'px}';
      if (isKey[i]) { css += '#conduit-table tr>:nth-child(' + (i + 1) + '){left:' + left + 'px}'; left += w; }
      total += w;
    });
    css += '#conduit-table{width:' + total + 'px}';
    var held = document.createElement('style');
    held.textContent = css;
    document.head.appendChild(held);
  })();
  function spacer() {
    var tr = document.createElement('tr'), td = document.createElement('td');
    tr.className = 'spacer';
    td.colSpan = heads.length;
    tr.appendChild(td);
    return tr;
  }
  var spacerTop = spacer(), spacerBottom = spacer();
  var first = -1, last = -1, targetRow = -1;
  function rowElement(r) {
    var tr = document.createElement('tr');
    tr.setAttribute('data-k', slots[r]);
    if (needs[r]) tr.className = 'att';
    if (r === targetRow) { tr.id = 'row-' + slots[r]; tr.classList.add('picked'); }
    for (var i = 0; i < heads.length; i++) {
      var td = document.createElement('td');
      if (isKey[i]) td.className = 'key';
      td.textContent = shownCols[i].text(r);
      tr.appendChild(td);
    }
    return tr;
  }
  // The rows in view, drawn now.
  function render(force) {
    var top = Math.max(0, wrap.scrollTop - table.tHead.offsetHeight);
    var from = Math.max(0, Math.floor(top / ROW) - 10);
    // The view is as tall as the rows, up to its limit: before the rows are
    // in, the limit.
    var tall = Math.max(wrap.clientHeight, window.innerHeight * 0.85);
    var to = Math.min(rows.length, Math.ceil((top + tall) / ROW) + 10);
    if (!force && from === first && to === last) return;
    first = from;
    last = to;
    var f = document.createDocumentFragment();
    spacerTop.firstChild.style.height = (from * ROW) + 'px';
    spacerBottom.firstChild.style.height = ((rows.length - to) * ROW) + 'px';
    f.appendChild(spacerTop);
    for (var i = from; i < to; i++) f.appendChild(rowElement(rows[i]));
    f.appendChild(spacerBottom);
    body.textContent = '';
    body.appendChild(f);
  }
  var scrolling = false;
  wrap.addEventListener('scroll', function () {
    if (scrolling) return;
    scrolling = true;
    requestAnimationFrame(function () { scrolling = false; render(false); });
  });
  // The sort keys of a column: figures by value (none last), texts by
  // their order as strings. A coded column works out each of its words once.
  function keysOf(c, num) {
    if (c.values) return c.values;
    var keys = new Float64Array(N), r;
    if (c.codes) {
      var rank = new Float64Array(c.words.length);
      if (num) {
        c.words.forEach(function (t, i) { rank[i] = t === '' ? NaN : parseFloat(t); });
      } else {
        var idx = c.words.map(function (t, i) { return i; });
        idx.sort(function (a, b) { return c.words[a] < c.words[b] ? -1 : c.words[a] > c.words[b] ? 1 : 0; });
        idx.forEach(function (code, i) { rank[code] = i; });
      }
      for (r = 0; r < N; r++) keys[r] = rank[c.codes[r]];
    } else {
      for (r = 0; r < N; r++) {
        var t = c.text(r);
        keys[r] = num ? (t === '' ? NaN : parseFloat(t)) : 0;
      }
      if (!num) {
        // A column of texts too many to code: sorted once, ranked.
        var all = Array.from(analysis).sort(function (a, b) { var x = c.text(a), y = c.text(b); return x < y ? -1 : x > y ? 1 : 0; });
        for (var j = 0, rk = 0; j < N; j++) {
          if (j > 0 && c.text(all[j]) !== c.text(all[j - 1])) rk = j;
          keys[all[j]] = rk;
        }
      }
    }
    c.values = keys;
    return keys;
  }
  function sortBy(i) {
    dir = sortCol === i ? -dir : 1;
    sortCol = i;
    var v = keysOf(shownCols[i], heads[i].getAttribute('data-type') === 'num'), d = dir;
    order = analysis.slice().sort(function (a, b) {
      var x = v[a], y = v[b];
      if (x !== x || y !== y) return x !== x && y !== y ? a - b : (x !== x ? 1 : -1);
      return x < y ? -d : x > y ? d : a - b;
    });
    heads.forEach(function (h, j) {
      if (j === i) h.setAttribute('aria-sort', dir > 0 ? 'ascending' : 'descending'); else h.removeAttribute('aria-sort');
    });
    filter();
  }
  heads.forEach(function (h, i) { h.addEventListener('click', function () { sortBy(i); }); });
  document.getElementById('order-reset').addEventListener('click', function () {
    sortCol = -1;
    heads.forEach(function (h) { h.removeAttribute('aria-sort'); });
    order = analysis;
    filter();
  });
  var fStatus = document.getElementById('filter-status'), fCheck = document.getElementById('filter-check');
  var shownText = document.getElementById('shown');
  function filter() {
    var st = fStatus.value, ck = fCheck.value;
    if (st === '' && ck === '') {
      rows = order;
    } else {
      // Each text of the status and checks columns is judged once.
      var statusOk = {}, checksOk = {};
      var pass = function (c, r, memo, test) {
        var code = c.code(r);
        return code in memo ? memo[code] : (memo[code] = test(c.word(code)));
      };
      var out = new Int32Array(order.length), n = 0;
      for (var i = 0; i < order.length; i++) {
        var r = order[i];
        if (st !== '' && !pass(cStatus, r, statusOk, function (t) { return t === st; })) continue;
        if (ck !== '' && !pass(cChecks, r, checksOk, function (t) {
          return ck === '*' ? t !== '' : (';' + t + ';').indexOf(';' + ck + ';') >= 0;
        })) continue;
        out[n++] = r;
      }
      rows = out.subarray(0, n);
    }
    shownText.textContent = rows.length + ' of ' + N + ' conduits shown';
    render(true);
  }
  function clearFilters() { fStatus.value = ''; fCheck.value = ''; filter(); }
  // Row R brought into the table's view and marked.
  function goToRow(r) {
    targetRow = r;
    var at = rows.indexOf(r);
    wrap.scrollIntoView({block: 'start'});
    if (at >= 0) wrap.scrollTop = Math.max(0, at * ROW + table.tHead.offsetHeight - wrap.clientHeight / 3);
    render(true);
  }
  fStatus.addEventListener('change', filter);
  fCheck.addEventListener('change', filter);
  filter();
  // The schematic drawn now, not at the next frame: the page is ready when it shows.
  if (pending) { cancelAnimationFrame(pending); draw(); }
  document.body.setAttribute('data-ready', String(Math.round(performance.now())));
})();
