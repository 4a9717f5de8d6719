// The page's side of the game's text fields (linked before the game's own code, so its listeners
// come first): keys typed into one of the game's hidden inputs (platform/web/web_text_entry.h) stay
// with that input and never reach the game's keyboard handling, which would type them a second
// time and would swallow backspace; Enter (a phone keyboard's "done") closes the keyboard; a touch
// or click anywhere else does too.
(function () {
  function isEntry(element) {
    return element && element.hasAttribute && element.hasAttribute('data-longshot-text');
  }
  ['keydown', 'keypress', 'keyup'].forEach(function (type) {
    window.addEventListener(type, function (event) {
      if (!isEntry(event.target)) return;
      if (type === 'keydown' && (event.key === 'Enter' || event.keyCode === 13)) event.target.blur();
      event.stopImmediatePropagation();
    }, true);
  });
  ['touchstart', 'mousedown'].forEach(function (type) {
    document.addEventListener(type, function (event) {
      var active = document.activeElement;
      if (isEntry(active) && event.target !== active) active.blur();
    }, true);
  });
})();
