// The browser front end's wait (browser_frontend.cpp): the program unwinds
// to the browser (ASYNCIFY) until the time has passed or the page wakes it
// with a key (Module.wake), whichever comes first, so that a key is answered
// at once rather than at the end of a poll. It comes back the way
// emscripten_sleep does, through callUserCallback, so that the program's
// exit there ends the run as any exit does. A run the page has taken the
// canvas from (Module.halted) sleeps for good.
mergeInto(LibraryManager.library, {
  BrowserSleep__deps: ['$callUserCallback'],
  BrowserSleep: function(milliseconds) {
    return Asyncify.handleSleep((wakeUp) => {
      if (Module.halted) return;
      let timer;
      const done = () => {
        if (timer !== undefined) clearTimeout(timer);
        Module.wake = null;
        if (!Module.halted) callUserCallback(wakeUp);
      };
      if (milliseconds >= 0) timer = setTimeout(done, milliseconds);
      Module.wake = done;
    });
  },
});
