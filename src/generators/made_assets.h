// The show's data made at start, for the program that carries no data/:
// the same accessors as assets/assets.h, made by the generators' own code
// the first time they are asked for.
#pragma once

namespace assets {

// Makes everything now, so that no scene waits for its data later.
void MakeAll();

}  // namespace assets
