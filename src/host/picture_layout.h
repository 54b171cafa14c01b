// Where the 320x200 picture goes in a window of any size: a 4:3 rectangle
// (the VGA's pixels are 1.2 times as tall as wide), centred, black around.
// It is drawn sharp: first enlarged by whole factors with nearest neighbour
// to the largest size that fits, then stretched linearly the rest of the
// way, so every pixel column and row comes out the same size.
#pragma once

namespace host {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct PictureLayout {
  int prescale_width = 0;  // the whole-factor enlargement
  int prescale_height = 0;
  Rect picture;            // the 4:3 rectangle in the window
};

PictureLayout LayOutPicture(int window_width, int window_height);

}  // namespace host
