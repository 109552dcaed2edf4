// Faults that ESLint's settings must find, one a line, each marked with the
// rule that finds it after "finds:"; a line without a mark must pass. run.sh
// requires exactly these findings, so that settings which lint nothing, or
// which do not know the browser's globals, cannot pass the page's script.
(function () {
  'use strict';
  var unused = 1; // finds: no-unused-vars
  undeclared(); // finds: no-undef
  document.title = window.location.hash + navigator.language + performance.now();
  if (document.hidden) { } // finds: no-empty
  var twice = 1, twice = 2; // finds: no-redeclare
  var o = {a: 1, a: 2}; // finds: no-dupe-keys
  document.title = twice + o.a;
})();
