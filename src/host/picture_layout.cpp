#include "host/picture_layout.h"

#include <algorithm>

#include "pc/board.h"

namespace host {

PictureLayout LayOutPicture(int window_width, int window_height) {
  const int width = std::max(1, std::min(window_width, window_height * 4 / 3));
  const int height = std::max(1, width * 3 / 4);
  PictureLayout layout;
  layout.picture = {(window_width - width) / 2, (window_height - height) / 2, width, height};
  layout.prescale_width = pc::kScreenWidth * std::max(1, width / pc::kScreenWidth);
  layout.prescale_height = pc::kScreenHeight * std::max(1, height / pc::kScreenHeight);
  return layout;
}

}  // namespace host
