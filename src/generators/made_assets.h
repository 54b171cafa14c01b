// The show's data for the program that carries no data/: the accessors of
// assets/assets.h, with the pictures and the mesh made by the generators'
// own code the first time they are asked for (made_assets.cpp says what is
// carried instead).
#pragma once

namespace assets {

// Makes everything now, so that no scene waits for its data later.
void MakeAll();

}  // namespace assets
