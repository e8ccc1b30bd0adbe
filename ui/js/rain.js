// The backdrop of falling digits behind the frame. Not drawn yet: initRain is
// the one entry point the start-up sequence and the theme switch call, and it
// leaves the surface blank until the animation is written.

export function initRain(canvas) {
  void canvas;
}
