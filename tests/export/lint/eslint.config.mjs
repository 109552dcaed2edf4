// ESLint's settings for the review page's script: its recommended rules,
// the browser's globals, and a classic script (the page loads it inline, not
// as a module). run.sh copies this file beside the ESLint it installs, which
// resolves the imports below.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    files: ['**/*.js'],
    languageOptions: {
      sourceType: 'script',
      globals: globals.browser,
    },
    linterOptions: {
      reportUnusedDisableDirectives: 'error',
    },
  },
];
