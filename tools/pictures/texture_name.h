// The group's name on PlaneB, for the opening ring: set from a font into
// the name's box of the texture plane (generators/texture_picture.h).
#pragma once

#include <string_view>

#include "assets/assets.h"
#include "typeface.h"

namespace pictures {

void DrawTextureName(const Typeface& face, std::string_view name, assets::PlaneBytes& plane);

}  // namespace pictures
